/*
 * Keeps the list of stored cars in step with the cars on the street. At the start the stored list
 * is filtered, or filled with a fresh board when nothing usable is left; on a save it is cleared
 * and rebuilt from the live cars, either all of them or a thinned-out set. All of this goes
 * through Snapshot, which picks the list to work on, and readers get that list only after one of
 * these steps has linked it. Init also draws the coin car time and measures how far left and right
 * the street reaches.
 */
#include "game/board/GameData.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/constants.hpp>

#include "game/records/CarNumberLadder.h"
#include "game/board/Game.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/GameGenerate.h"
#include "game/cars/MergeEnemyGenerate.h"
#include "game/cars/TransformUtil.h"
#include "game/profile/UserQuaroManager.h"
#include "game/tables/TableQuaroManager.h"
#include "runtime/core/Core.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/services/Random.h"

namespace GameLogic {

namespace {
const UserData* Record() { return UserQuaroManager::Instance().Record(); }

// A missing table and a missing value both come back as an empty list, so callers check the size
// before they index.
std::vector<int32_t> GlobalList(std::string_view type) {
  const auto* global = TableQuaroManager::Instance().GlobalTable.get();
  if (!global) return {};
  return global->GetGlobalInfoValueListIntByType(type).value_or(std::vector<int32_t>{});
}

bool Finite(const CustomVector3& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }
}  // namespace

void GameData::Init() {
  auto& logic = QuaroGameLogicManager::Instance();
  if (logic.Game && logic.Game->GameCamera) OriginalCameraZ = logic.Game->GameCamera->transform().localPosition().z;
  LastMergeTime = -1;
  ToRandomCoinTimeRange = GlobalList("toRandomCoinTimeRange");
  ToRandomCoinRange = GlobalList("toRandomCoinRange");
  if (ToRandomCoinTimeRange.size() >= 2) {
    // The integer Range leaves out its upper end, as the index draw in InitEnemyKeyInfoList relies
    // on: a pair of 30 and 60 gives 30 to 59.
    RandomCoinTime = runtime::Random::Global().Range(ToRandomCoinTimeRange[0], ToRandomCoinTimeRange[1]);
  } else {
    runtime::Log::Error("GameData: the global value toRandomCoinTimeRange is not a pair; no coin cars this launch");
    RandomCoinTime = INT32_MAX;
  }
  SetLeftOrRightMostPositionX();
}

void GameData::SetLeftOrRightMostPositionX() {
  auto& logic = QuaroGameLogicManager::Instance();
  runtime::Transform* spot = logic.GameGenerate ? logic.GameGenerate->heroSpawnTrans.Get() : nullptr;
  CarSingleLevel* level = logic.Game ? logic.Game->CurrentCarSingleLevel() : nullptr;
  if (!spot || !level) return;
  const glm::vec3 p = spot->position();
  // The wall point nearest the hero's spawn spot lies on the side facing the street: for an
  // upright wall from x 3 to x 4 and a spot at x 0 this is 3. A missing wall leaves the earlier
  // limit as it was.
  if (level->collider_block_right) RightMostPosX = level->collider_block_right->ClosestPoint(p).x;
  if (level->collider_block_left) LeftMostPosX = level->collider_block_left->ClosestPoint(p).x;
}

// Ask for the list anew instead of keeping the reference: the answer changes from the board's own
// list to the stored one once a record exists.
std::vector<EnemyKeyInfo>& GameData::Snapshot() {
  // The profile's writer for the stored cars; before a record exists the board keeps its own.
  std::vector<EnemyKeyInfo>* stored = UserQuaroManager::Instance().BoardSnapshot().Cars();
  return stored ? *stored : _ownList;
}

// Null until InitEnemyKeyInfoList or ClearEnemyInfoList has run. The sort works on the stored list
// itself, lowest car first, so indexes taken before this call may no longer fit.
std::vector<EnemyKeyInfo>* GameData::EnemyKeyInfoList() {
  if (!_linked) return nullptr;
  std::vector<EnemyKeyInfo>& list = Snapshot();
  // Stable, so reading the list twice gives the same order.
  std::stable_sort(list.begin(), list.end(), [](const EnemyKeyInfo& a, const EnemyKeyInfo& b) {
    return a.Trans.localPosition.y < b.Trans.localPosition.y;
  });
  return &list;
}

// Returns how many entries were dropped. The tests run in order and the first that fails names the
// reason; the placement must be known to exist before its values are read. Only kept cars count
// towards the limit: with a limit of 3 and five entries of which the second is bad, entries 1, 3
// and 4 stay and the result is 2.
int32_t GameData::FilterStoredBoard(std::vector<EnemyKeyInfo>& list) {
  int32_t dropped = 0;
  std::vector<EnemyKeyInfo> kept;
  kept.reserve(std::min(list.size(), kMaxStoredCars));
  for (std::size_t i = 0; i < list.size(); ++i) {
    const EnemyKeyInfo& info = list[i];
    std::string why;
    if (CarNumberRank(info.CarNumber) < 0)
      why = "its number " + std::to_string(info.CarNumber) + " is not a car number";
    else if (!info.Trans.CustomVector3s || info.Trans.CustomVector3s->size() < TransformCopy::kStoredCount)
      why = "it has no placement";
    else if (!std::all_of(info.Trans.CustomVector3s->begin(), info.Trans.CustomVector3s->end(), Finite))
      why = "its placement is not a number";
    else if (kept.size() >= kMaxStoredCars)
      why = "the board already holds " + std::to_string(kMaxStoredCars) + " cars";
    if (!why.empty()) {
      runtime::Log::Error("stored board: car " + std::to_string(i) + " is skipped: " + why);
      ++dropped;
      continue;
    }
    kept.push_back(info);
  }
  if (dropped) list = std::move(kept);
  return dropped;
}

void GameData::InitEnemyKeyInfoList() {
  auto& logic = QuaroGameLogicManager::Instance();
  _linked = true;
  std::vector<EnemyKeyInfo>& list = Snapshot();
  if (!list.empty()) {
    FilterStoredBoard(list);
    // One surviving car is enough to keep the stored board. If none survives, the list is empty
    // here and a fresh board is laid out in it.
    if (!list.empty()) return;
  }
  std::vector<runtime::Transform*> candidates;
  if (logic.GameGenerate)
    for (auto& p : logic.GameGenerate->spawnPoints)
      if (p) candidates.push_back(p.Get());
  const std::vector<int32_t> numbers =
      logic.CarNumberManager ? logic.CarNumberManager->GetInitEnemyCarNumberList() : std::vector<int32_t>{};
  if (numbers.empty()) {
    runtime::Log::Error("place in GameConfig set initialEnemyCarNumbers");
    return;
  }
  const glm::quat halfTurn = glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0));
  for (int32_t number : numbers) {
    if (candidates.empty()) {
      runtime::Log::Error("GameData: fewer enemy spawn points than cars of a fresh board");
      break;
    }
    const int index = runtime::Random::Global().Range(0, static_cast<int>(candidates.size()));
    runtime::Transform* point = candidates[index];
    // A used point leaves the candidates, so no two cars of a fresh board start on the same one.
    candidates.erase(candidates.begin() + index);
    list.emplace_back(TransformCopy(point->localPosition(), halfTurn, glm::vec3(1.0f)), number, false);
  }
}

void GameData::ClearEnemyInfoList() {
  _linked = true;
  Snapshot().clear();
}

int32_t GameData::GetSingleCarRank(int32_t carNumber, bool isMaxCar) const {
  // One above the highest rung's rank: on a ladder with ranks 0 to 9 this is 10, so a car with the
  // NewCarMax component outranks every ordinary car.
  if (isMaxCar) return static_cast<int32_t>(kCarNumberLadder.size());
  return CarNumberRank(carNumber);
}

namespace {
// A view of one live car for use within a single call: the pointers are not owned, and `car` is
// null for an object that has only NewCarMax.
struct BoardCar {
  runtime::Transform* trans;
  const EnemyCar* car;
  int32_t number;
  bool hasShow;
};
std::vector<BoardCar> CarsOnBoard() {
  std::vector<BoardCar> out;
  auto& logic = QuaroGameLogicManager::Instance();
  if (!logic.Game || !logic.Game->EnemyContainer) return out;
  for (runtime::Transform* child : logic.Game->EnemyContainer->Children()) {
    // A car removed this frame (the two cars of a merge) is no longer on the board.
    if (child->gameObject().IsDestroyPending()) continue;
    const auto* show = child->gameObject().GetComponent<NewCarMax>();
    const auto* car = child->gameObject().GetComponent<EnemyCar>();
    if (!show && !car) continue;
    // When an object has both components, the number comes from NewCarMax.
    out.push_back({child, car, show ? show->carNumber : car->CarNumber, show != nullptr});
  }
  return out;
}
}  // namespace

std::vector<int32_t> GameData::GetCarRankList() const {
  std::vector<int32_t> ranks;
  for (const BoardCar& c : CarsOnBoard()) ranks.push_back(GetSingleCarRank(c.number, c.hasShow));
  std::sort(ranks.begin(), ranks.end());
  // unique removes only neighbouring duplicates, so it needs the sort before it. The result is
  // each rank once, in rising order.
  ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());
  return ranks;
}

EnemyKeyInfo GameData::GenerateEnemyKeyInfo(const EnemyCar* enemyCar, const runtime::Transform& trans,
                                            int32_t carNumber) const {
  // Without an EnemyCar both flags are stored as false; placement and number are still kept.
  EnemyKeyInfo info(Utils::TransformUtil::Clone(trans), carNumber, enemyCar ? enemyCar->IsRedCar : false);
  info.IsCoinCar = enemyCar ? enemyCar->IsCoinCar() : false;
  return info;
}

void GameData::SaveEnemyContainer(bool saveAll) {
  // Clearing comes first, so each way out below, the early return included, leaves no car of an
  // earlier save behind.
  ClearEnemyInfoList();
  const std::vector<BoardCar> cars = CarsOnBoard();
  if (saveAll) {
    for (const BoardCar& c : cars) Snapshot().push_back(GenerateEnemyKeyInfo(c.car, *c.trans, c.number));
    return;
  }
  const std::vector<int32_t> ranks = GetCarRankList();
  // The two highest ranks are left out below, so with fewer than three nothing would remain. The
  // test also keeps the index size() - 2 from wrapping.
  if (ranks.size() < 3) return;
  const int32_t highest = ranks[ranks.size() - 1], second = ranks[ranks.size() - 2];
  const UserData* record = Record();
  const int32_t gameLevel = record ? record->GameLevel : 1;
  // With ranks 0, 2, 3 and 5 on the street, the cars of rank 5 and 3 are left out and those of
  // rank 0 and 2 are stored. From level 4 on the lowest rung goes too, leaving only rank 2.
  for (const BoardCar& c : cars) {
    const int32_t r = GetSingleCarRank(c.number, c.hasShow);
    if (r == highest || r == second) continue;
    if (c.number == kCarNumberLadder[0] && gameLevel >= 4) continue;
    Snapshot().push_back(GenerateEnemyKeyInfo(c.car, *c.trans, c.number));
  }
}

}  // namespace GameLogic
