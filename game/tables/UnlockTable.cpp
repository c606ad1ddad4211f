/*
 * Splits the skin records into a car list and a scene list and answers lookups by unlock_id from
 * them, so a lookup finds nothing until Init has run.
 */
#include "game/tables/UnlockTable.h"

#include "game/tables/TableQuaroManager.h"
#include "runtime/core/Log.h"

std::string UnlockInfo::Name() const {
  const auto& tables = TableQuaroManager::Instance();
  if (!tables.TextTable) {
    runtime::Log::Error("UnlockInfo: the text table is not loaded; no name for text id " + std::to_string(name_id));
    return std::to_string(name_id);
  }
  return tables.TextTable->GetTextById(name_id);
}

void UnlockTable::Init() {
  // Cleared first so that a second Init does not double the records; pointers handed out before it
  // must not be used afterwards.
  CarUnlockInfos.clear();
  SceneUnlockInfos.clear();
  for (const auto& info : list) (info.IsCar() ? CarUnlockInfos : SceneUnlockInfos).push_back(info);
}

const UnlockInfo* UnlockTable::GetUnlockInfoById(int32_t unlockId, bool isCar) const {
  for (const auto& info : isCar ? CarUnlockInfos : SceneUnlockInfos)
    if (info.unlock_id == unlockId) return &info;
  runtime::Log::Error("UnlockTable not find id: " + std::to_string(unlockId));
  return nullptr;
}
