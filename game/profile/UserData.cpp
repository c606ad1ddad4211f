/*
 * Resets the per-run counts of the player record and converts its board snapshot between live and
 * storable form, one way before writing and the other way after loading.
 */
#include "game/profile/UserData.h"

#include "game/profile/UserQuaroManager.h"
#include "game/tables/TableQuaroManager.h"
#include "runtime/core/Log.h"

void UserData::ClearData() {
  CarMaxNumber = 128;
  const auto& tables = TableQuaroManager::Instance();
  if (!tables.GlobalTable) {
    runtime::Log::Error("UserData.ClearData: the global table is not loaded; the power-up stock is -1");
    BombCarCount = -1;
    DoubleCarCount = -1;
    return;
  }
  BombCarCount = tables.GlobalTable->GetGlobalInfoValueIntByType(GlobalTable::defaulExplodedCarCount);
  DoubleCarCount = tables.GlobalTable->GetGlobalInfoValueIntByType(GlobalTable::defaultDoubleCarCount);
}

void UserData::SerializeObject() {
  // The snapshot is refreshed first because the loop converts whatever entries EnemyKeyInfos holds
  // at that moment.
  if (const auto& save = UserQuaroManager::Instance().Links.SaveEnemyContainer) save();
  for (auto& info : EnemyKeyInfos) info.ToCustomVector3S();
}

void UserData::DeserializeObject() {
  for (auto& info : EnemyKeyInfos) info.ToCustomToVector3();
}
