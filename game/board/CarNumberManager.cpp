/*
 * Turns the fixed ladder of car numbers into lookups, and the player's largest number into the
 * pool that hero cars are drawn from. Init has to run first: it fills the number list, the entries
 * and the texture map, and until then the lookups find nothing. The pool is rebuilt in two steps
 * through the level table, from the record's largest number to a target and from that target to
 * its weighted numbers.
 */
#include "game/board/CarNumberManager.h"

#include <string>

#include "game/profile/UserQuaroManager.h"
#include "game/tables/TableQuaroManager.h"
#include "runtime/core/Log.h"

namespace GameLogic {

void CarNumberManager::Init(int32_t gameLevel) {
  _carNumbers.assign(kCarNumberLadder.begin(), kCarNumberLadder.end());
  _curCarNumberInfoList.clear();
  _carNumberToTexIndexDict.clear();
  for (std::size_t i = 0; i < _carNumbers.size(); ++i) {
    _curCarNumberInfoList.emplace_back(_carNumbers[i]);
    _carNumberToTexIndexDict[_carNumbers[i]] = static_cast<int32_t>(i);
  }
  GameLevelChanged(gameLevel);
}

void CarNumberManager::GameLevelChanged(int32_t) {
  const auto& user = UserQuaroManager::Instance();
  if (!user.Record()) {
    runtime::Log::Error("CarNumberManager: the player record is not loaded; no hero car pool");
    // The old pool is emptied, not kept, so nothing is drawn with the weights of an earlier
    // target.
    WeightedCarNumberIndexPool.clear();
    return;
  }
  WeightedCarNumberIndexPool = SetWeightedCarNumberIndexPool(GetNextCarNumber(user.Record()->CarMaxNumber));
}

int32_t CarNumberManager::GetNextCarNumber(int32_t carNumber) const {
  const auto& tables = TableQuaroManager::Instance();
  if (!tables.LevelTable || tables.LevelTable->list.empty()) {
    runtime::Log::Error("CarNumberManager: the level table is missing or empty; no target after " +
                        std::to_string(carNumber));
    return -1;
  }
  // Strictly above: with targets 16, 32, 64 in that order, 32 gives 64, and 64 falls through to
  // the last record and gives 64 again.
  for (const auto& info : tables.LevelTable->list)
    if (info.target > carNumber) return info.target;
  return tables.LevelTable->list.back().target;
}

std::vector<int32_t> CarNumberManager::SetWeightedCarNumberIndexPool(int32_t targetNumber) const {
  const auto& tables = TableQuaroManager::Instance();
  if (!tables.LevelTable) {
    runtime::Log::Error("CarNumberManager: the level table is not loaded; no hero car pool for " +
                        std::to_string(targetNumber));
    return {};
  }
  const LevelInfo* info = tables.LevelTable->GetLevelInfoByLevel(targetNumber);
  if (!info) return {};
  auto pool = info->getWeightCarPool();
  return pool ? std::move(*pool) : std::vector<int32_t>{};
}

// The pointer leads into _curCarNumberInfoList, so it must not be held across another Init, which
// rebuilds that list.
const CarNumberInfo* CarNumberManager::GetCarNumberInfo(int32_t carNumber) const {
  for (const auto& info : _curCarNumberInfoList)
    if (info.Number() == carNumber) return &info;
  return nullptr;
}

const CarNumberInfo* CarNumberManager::GetNextCarNumberInfo(int32_t carNumber) const {
  // Stopping one short keeps entry i + 1 in range. Written as a sum, the test also holds for an
  // empty list, where size() - 1 would wrap round.
  for (std::size_t i = 0; i + 1 < _curCarNumberInfoList.size(); ++i)
    if (_curCarNumberInfoList[i].Number() == carNumber) return &_curCarNumberInfoList[i + 1];
  return nullptr;
}

int32_t CarNumberManager::GetCarNumberRankByCarNumber(int32_t carNumber) const {
  for (std::size_t i = 0; i < _carNumbers.size(); ++i)
    if (_carNumbers[i] == carNumber) return static_cast<int32_t>(i);
  return -1;
}

int32_t CarNumberManager::GetTextureIndexByCarNumber(int32_t carNumber) const {
  const auto it = _carNumberToTexIndexDict.find(carNumber);
  if (it == _carNumberToTexIndexDict.end()) {
    runtime::Log::Error("CarNumberManager: " + std::to_string(carNumber) + " is not a car number; no texture index");
    return -1;
  }
  return it->second;
}

std::vector<int32_t> CarNumberManager::GetInitEnemyCarNumberList() const {
  if (_carNumbers.empty()) return {};
  // The round brackets matter: braces would make a list of two numbers, 4 and the lowest rung.
  return std::vector<int32_t>(4, _carNumbers.front());
}

}  // namespace GameLogic
