/*
 * Sets up the street for a level and turns a launched hero into street traffic. Setup runs in one
 * direction: the chunk's points are copied into nodes under the board, the builders are created
 * around one shared single-car builder, and a routine then fills the board. The points and
 * builders live on the component, where the merge, hero and rush code reach them through
 * QuaroGameLogicManager. Placing a stored board at once bypasses the routine and uses the
 * single-car builder directly.
 */
#include "game/cars/GameGenerate.h"

#include <string>
#include <vector>

#include "game/board/Game.h"
#include "game/board/GameData.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/HeroCar.h"
#include "game/cars/HeroGenerate.h"
#include "game/cars/MergeEnemyGenerate.h"
#include "game/cars/RushCarGenerate.h"
#include "game/cars/TransformUtil.h"
#include "runtime/core/Core.h"
#include "runtime/physics/Rigidbody.h"

namespace GameLogic {

GameGenerate::GameGenerate() = default;
GameGenerate::~GameGenerate() = default;

// The order matters. The spawn points come first because MergedEnemyGenerate->init() copies that
// list, and SingleEnemyGenerate must exist before the two builders that take a reference to it.
void GameGenerate::init() {
  initSpawnPoints();
  HeroGenerate = std::make_unique<GameLogic::HeroGenerate>();
  RushCarGenerate = std::make_unique<GameLogic::RushCarGenerate>();
  SingleEnemyGenerate = std::make_unique<GameLogic::SingleEnemyGenerate>();
  EnemiesGenerate = std::make_unique<GameLogic::EnemiesGenerate>(*SingleEnemyGenerate);
  MergedEnemyGenerate = std::make_unique<MergeEnemyGenerate>(*SingleEnemyGenerate);
  MergedEnemyGenerate->init();
  StartGame();
}

void GameGenerate::StartGame() {
  // Raised before the routine is started, so IsFilling() is already true when its first step runs.
  ++_filling;
  StartRoutine(EnemiesGenerate::SpawnEnemySequencely(this));
}

void GameGenerate::PlaceStoredBoardAtOnce() {
  auto& logic = QuaroGameLogicManager::Instance();
  if (!logic.GameData || !SingleEnemyGenerate) return;
  const std::vector<EnemyKeyInfo>* list = logic.GameData->EnemyKeyInfoList();
  if (!list) return;
  // A copy: spawning may touch the record's list.
  const std::vector<EnemyKeyInfo> cars = *list;
  for (const EnemyKeyInfo& info : cars) SingleEnemyGenerate->Spawn(info);
}

namespace {
void DestroyChildren(runtime::Transform& t) {
  // Walks a copy of the child list, because detaching a child changes the list itself. Detaching
  // also empties the parent at once, without waiting for the destruction.
  for (runtime::Transform* c : std::vector<runtime::Transform*>(t.Children())) {
    c->SetParent(nullptr, false);
    runtime::Destroy(&c->gameObject());
  }
}
}  // namespace

void GameGenerate::initSpawnPoints() {
  auto& logic = QuaroGameLogicManager::Instance();
  Game* game = logic.Game.Get();
  if (!game || !game->EnemySpawnPoints || !game->HeroSpawnPoint) return;
  DestroyChildren(*game->EnemySpawnPoints);
  DestroyChildren(*game->HeroSpawnPoint);
  CarSingleLevel* level = game->CurrentCarSingleLevel();
  if (!level) {
    runtime::Log::Error("GameGenerate: no chunk for the current level; the board has no spawn points");
    return;
  }
  spawnPoints = GenerateEnemySpawnPoints(*level, *game->EnemySpawnPoints);
  heroSpawnTrans = GenerateHeroSpawnPoint(*level, *game->HeroSpawnPoint);
}

std::vector<runtime::Ref<runtime::Transform>> GameGenerate::GenerateEnemySpawnPoints(
    CarSingleLevel& level, runtime::Transform& goEnemySpawnPoints) {
  std::vector<runtime::Ref<runtime::Transform>> out;
  int i = 0;
  for (auto& point : level.EnemySpawnPoints) {
    // An empty entry takes no number: first, empty, third gives spawn_point_0 and spawn_point_1.
    if (!point) continue;
    runtime::GameObject* node =
        gameObject().scene().CreateGameObject("spawn_point_" + std::to_string(i++), &goEnemySpawnPoints.gameObject());
    // Converts the chunk's world position into the container's space, so the copy stands where the
    // original does. With an unrotated, unscaled container at x = 10, a point at world x = 12 gets
    // local x = 2.
    node->transform().SetLocalPosition(goEnemySpawnPoints.InverseTransformPoint(point->position()));
    out.emplace_back(&node->transform());
  }
  return out;
}

runtime::Transform* GameGenerate::GenerateHeroSpawnPoint(CarSingleLevel& level, runtime::Transform& goHeroSpawnPoint) {
  runtime::GameObject* node = gameObject().scene().CreateGameObject("point", &goHeroSpawnPoint.gameObject());
  // A chunk without a hero point still yields a node, left at the position it was created with.
  if (level.HeroSpawnPoint)
    node->transform().SetLocalPosition(goHeroSpawnPoint.InverseTransformPoint(level.HeroSpawnPoint->position()));
  return &node->transform();
}

void GameGenerate::HeroToEnemy(runtime::GameObject& goHeroCar, int32_t carNumber) {
  auto& logic = QuaroGameLogicManager::Instance();
  if (auto* rb = goHeroCar.GetComponent<runtime::Rigidbody>()) rb->SetUseGravity(true);
  if (auto* hero = goHeroCar.GetComponent<HeroCar>()) {
    // Cleared only when it still points at this car, so another hero registered in the meantime is
    // kept.
    if (logic.HeroCar.Get() == hero) logic.HeroCar = nullptr;
    // Switched off at once (the removal itself waits for the end of the frame).
    hero->SetEnabled(false);
    runtime::Destroy(hero);
  }
  if (logic.Game && logic.Game->EnemyContainer) goHeroCar.transform().SetParent(logic.Game->EnemyContainer.Get(), true);
  auto& enemy = goHeroCar.AddComponent<EnemyCar>();
  enemy.curState = EnemyCarState::Normal;
  goHeroCar.SetName("enemy_" + std::to_string(carNumber));
  enemy.CarNumber = carNumber;
  Utils::TransformUtil::SetLayerName(goHeroCar, GameLayerEnum::CARS);
}

}  // namespace GameLogic
