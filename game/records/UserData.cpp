/*
 * Resets the run's counters and converts the board snapshot entry by entry, between live
 * placements and their storable vectors.
 */
#include "game/records/UserData.h"

void UserData::ClearData(int32_t bombCarCount, int32_t doubleCarCount) {
  CarMaxNumber = 128;
  BombCarCount = bombCarCount;
  DoubleCarCount = doubleCarCount;
}

void UserData::SerializeObject() {
  for (auto& info : EnemyKeyInfos) info.ToCustomVector3S();
}

void UserData::DeserializeObject() {
  for (auto& info : EnemyKeyInfos) info.ToCustomToVector3();
}
