/*
 * Reads and changes the board fields of the player record, fetching the record afresh on each
 * call, so a replaced record is picked up.
 */
#include "game/profile/BoardSnapshot.h"

#include "game/records/UserData.h"

std::vector<GameLogic::EnemyKeyInfo>* BoardSnapshot::Cars() {
  UserData* record = Record();
  return record ? &record->EnemyKeyInfos : nullptr;
}

const std::vector<GameLogic::EnemyKeyInfo>* BoardSnapshot::Cars() const {
  const UserData* record = Record();
  return record ? &record->EnemyKeyInfos : nullptr;
}

bool BoardSnapshot::RaiseCarMaxNumber(int32_t carNumber) {
  UserData* record = RecordFor("RaiseCarMaxNumber");
  // An equal number is no rise: with 256 stored, 256 gives false, while 512 is stored and gives
  // true.
  if (!record || record->CarMaxNumber >= carNumber) return false;
  record->CarMaxNumber = carNumber;
  return true;
}

void BoardSnapshot::AddGameLevel() {
  if (UserData* record = RecordFor("AddGameLevel")) record->GameLevel += 1;
}

void BoardSnapshot::ResetRun(int32_t bombCarCount, int32_t doubleCarCount) {
  if (UserData* record = RecordFor("ResetRun")) record->ClearData(bombCarCount, doubleCarCount);
}
