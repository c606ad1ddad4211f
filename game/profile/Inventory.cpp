/*
 * Changes the player's stock, skins and daily gifts directly in the record and works out whether a
 * new skin is open. Counts are added as given, with no floor at zero, so a caller that spends must
 * check the stock first. Nothing here saves the record.
 */
#include "game/profile/Inventory.h"

#include <algorithm>

#include "game/base/TimeUtil.h"
#include "game/records/UserData.h"
#include "game/tables/TableQuaroManager.h"
#include "runtime/core/Log.h"

void Inventory::AddBombCarCount(int32_t count) {
  if (UserData* record = RecordFor("AddBombCarCount")) record->BombCarCount += count;
}

void Inventory::AddDoubleCarCount(int32_t count) {
  if (UserData* record = RecordFor("AddDoubleCarCount")) record->DoubleCarCount += count;
}

void Inventory::AddCar2048Count(int32_t count) {
  if (UserData* record = RecordFor("AddCar2048Count")) record->Car2048Count += count;
}

void Inventory::SetCar2048Count(int32_t count) {
  if (UserData* record = RecordFor("ApplyCar2048Count")) record->Car2048Count = count;
}

void Inventory::SelectSkin(bool isCar, int32_t id) {
  if (UserData* record = RecordFor("SelectSkin")) (isCar ? record->CarId : record->SceneId) = id;
}

void Inventory::AddOwnedSkin(bool isCar, int32_t id) {
  if (UserData* record = RecordFor("AddOwnedSkin")) (isCar ? record->GetCarIds : record->GetSceneIds).push_back(id);
}

// True as soon as one skin in the unlock table is not owned and asks for a level at or below the
// player's. At level 5, an unowned skin of level 5 counts and one of level 6 does not.
bool Inventory::IsCanGet(bool isCar) const {
  const UserData* record = Record();
  if (!record) return false;
  const auto& tables = TableQuaroManager::Instance();
  if (!tables.UnlockTable) {
    runtime::Log::Error("UserQuaroManager: the unlock table is not loaded; no skin is available");
    return false;
  }
  const auto& owned = isCar ? record->GetCarIds : record->GetSceneIds;
  for (const auto& info : isCar ? tables.UnlockTable->CarUnlockInfos : tables.UnlockTable->SceneUnlockInfos) {
    const bool isOwned = std::find(owned.begin(), owned.end(), info.unlock_id) != owned.end();
    if (!isOwned && info.level <= record->Level) return true;
  }
  return false;
}

void Inventory::TakeDailyCoinGift(int64_t now) {
  UserData* record = RecordFor("TakeDailyCoinGift");
  if (!record) return;
  record->GetCoinRemainTimes -= 1;
  // This time is what keeps RefillDailyCoinGifts from restoring the stock later on the same day.
  record->GetCoinLastTime = now;
}

void Inventory::RefillDailyCoinGifts(int32_t times) {
  // Uses Record, not RecordFor, so a call before loading passes without a log line. With `times` 5
  // and one gift taken today, the remaining 4 stay; if the last was taken yesterday, the count
  // returns to 5.
  UserData* record = Record();
  if (record && !TimeUtil::Instance().IsToday(record->GetCoinLastTime)) record->GetCoinRemainTimes = times;
}
