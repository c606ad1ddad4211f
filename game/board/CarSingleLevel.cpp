/*
 * Fills one street chunk with skin-dependent content and switches it between its whole and its
 * broken state. The constructor resolves the child nodes first, because the later steps work
 * through those references and skip what is missing. The logic manager supplies new instances,
 * which are hung under containers emptied beforehand, so a rebuild replaces content instead of
 * piling it up. A rush car's hit opens walls, pushes the loose pieces and swaps the whole building
 * for the cut one; RecoverLevelBuilding puts the building back.
 */
#include "game/board/CarSingleLevel.h"

#include <string>

#include "game/board/Game.h"
#include "game/board/GameConfig.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/cars/TransformUtil.h"
#include "game/platform/AudioQuaroManager.h"
#include "runtime/core/Core.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Rigidbody.h"

namespace GameLogic {

namespace {
// Works on a copy of the child list, since SetParent(nullptr) changes the original during the
// walk. Detaching first also means the parent is empty as soon as this returns, whenever Destroy
// takes effect.
void Clear(runtime::Transform* t) {
  if (!t) return;
  for (runtime::Transform* c : std::vector<runtime::Transform*>(t->Children())) {
    c->SetParent(nullptr, false);
    runtime::Destroy(&c->gameObject());
  }
}

// A new instance placed standard under `parent`; none when the template is missing.
runtime::GameObject* PutUnder(runtime::GameObject* go, runtime::Transform* parent) {
  if (!go) return nullptr;
  go->transform().SetParent(parent, false);
  Utils::TransformUtil::standardTrans(go->transform());
  return go;
}

// Falls back to a default-constructed GameConfig until Game::Init has attached the real one, so
// callers need no null test.
const GameConfig& Config() {
  static const GameConfig kDefaults;
  const GameConfig* c = QuaroGameLogicManager::Instance().GameConfig.Get();
  return c ? *c : kDefaults;
}
}  // namespace

CarSingleLevel::CarSingleLevel(runtime::GameObject* level, int32_t levelNumber) : goLevel(level), gameLevel(levelNumber) {
  if (!level) {
    runtime::Log::Error("CarSingleLevel: the level chunk template did not load");
    return;
  }
  runtime::Transform& root = level->transform();
  bool ok = true;
  // Logs a missing path and carries on, so one run reports them all; ok remembers the failure for
  // _complete.
  auto find = [&](const char* path) -> runtime::Transform* {
    runtime::Transform* t = root.Find(path);
    if (!t) {
      runtime::Log::Error(std::string("CarSingleLevel: the chunk has no ") + path);
      ok = false;
    }
    return t;
  };
  goDecorativeObjects = find("DecorativeObjects");
  goSpawnPoints = find("SpawnPoints");
  goMeshContainer = find("MeshContainer");
  goColliderContainer = find("ColliderContainer");
  goRoads = find("MeshContainer/Roads");
  goLevelBuildingContainer = find("MeshContainer/LevelBuildingContainer");
  goStaticLevelBuildingContainer = find("MeshContainer/StaticLevelBuildingContainer");
  goBlocks = find("ColliderContainer/Blocks");
  // Depends on goBlocks being resolved above; a node without a BoxCollider counts as missing too.
  auto wall = [&](const char* name) -> runtime::BoxCollider* {
    runtime::Transform* t = goBlocks ? goBlocks->Find(name) : nullptr;
    runtime::BoxCollider* box = t ? t->gameObject().GetComponent<runtime::BoxCollider>() : nullptr;
    if (!box) {
      runtime::Log::Error(std::string("CarSingleLevel: the chunk has no wall ") + name);
      ok = false;
    }
    return box;
  };
  collider_block_left = wall("collider_block_left");
  collider_block_right = wall("collider_block_right");
  ColliderBlockFront = wall("collider_block_front");
  collider_block_back = wall("collider_block_back");
  // These two results are dropped: the calls are here to log an absent node and mark the chunk
  // incomplete. InitCarSpawnPoints fetches the nodes itself.
  find("SpawnPoints/Enemy");
  find("SpawnPoints/Hero/point");
  _complete = ok;
  SceneChanged();
  initDecorativeObjects();
  InitCarSpawnPoints();
  if (ColliderBlockFront) Utils::TransformUtil::SetLayerName(ColliderBlockFront->gameObject(), "control_area");
}

void CarSingleLevel::SetGameLevel(int32_t level) {
  gameLevel = level;
  if (goLevel) goLevel->SetName("GameLevel" + std::to_string(level));
}

void CarSingleLevel::SceneChanged() {
  initDecorativeObjects();
  InitLevelBuilding();
  InitCarRoads();
  InitStartLine();
}

void CarSingleLevel::initDecorativeObjects() {
  if (!goDecorativeObjects) return;
  Clear(goDecorativeObjects.Get());
  auto decorations = QuaroGameLogicManager::Instance().GetDecorativePrefabs();
  for (std::size_t i = 0; i < decorations.size(); ++i) {
    // Pieces sit one behind the other along z: with a spacing of 10, the third (i = 2) lands at z
    // = 20. A null entry leaves its place empty.
    if (runtime::GameObject* d = PutUnder(decorations[i], goDecorativeObjects.Get()))
      d->transform().SetLocalPosition({0, 0, Config().delatRoadDistance * static_cast<float>(i)});
  }
}

void CarSingleLevel::InitLevelBuilding() {
  auto& logic = QuaroGameLogicManager::Instance();
  if (goStaticLevelBuildingContainer) {
    Clear(goStaticLevelBuildingContainer.Get());
    if (runtime::GameObject* b = PutUnder(logic.GetCurLevelBuilding(), goStaticLevelBuildingContainer.Get())) {
      b->SetName("StaticLevelBuilding");
      goStaticLevelBuilding = b;
    }
  }
  if (goLevelBuildingContainer) {
    Clear(goLevelBuildingContainer.Get());
    if (runtime::GameObject* b = PutUnder(logic.GetCurLevelBuildingCut(), goLevelBuildingContainer.Get())) {
      b->SetName("LevelBuilding");
      goLevelBuilding = b;
    }
  }
  // Both variants may now exist at the same spot, so one has to be hidden: the whole one shows
  // first.
  SetLevelBuilding(true);
}

void CarSingleLevel::InitCarRoads() {
  if (!goRoads) return;
  for (int i = 1; i <= 3; ++i) {
    runtime::Transform* slot = goRoads->Find("map_road_" + std::to_string(i));
    if (!slot) {
      runtime::Log::Error("CarSingleLevel: the chunk has no map_road_" + std::to_string(i));
      continue;
    }
    Clear(slot);
    PutUnder(QuaroGameLogicManager::Instance().GetRoadPrefab(), slot);
  }
}

// The start line lives in a container of Game that the chunks share, not in this chunk, so a
// rebuild replaces the line made by the previous chunk. Nothing happens until the manager knows
// its Game.
void CarSingleLevel::InitStartLine() {
  auto& logic = QuaroGameLogicManager::Instance();
  if (!logic.Game || !logic.Game->StartLineContainer) return;
  Clear(logic.Game->StartLineContainer.Get());
  if (runtime::GameObject* line = PutUnder(logic.getStartlinePrefab(), logic.Game->StartLineContainer.Get()))
    logic.GoStartLine = line;
}

void CarSingleLevel::InitCarSpawnPoints() {
  EnemySpawnPoints.clear();
  if (goSpawnPoints)
    if (runtime::Transform* enemy = goSpawnPoints->Find("Enemy"))
      for (runtime::Transform* p : enemy->Children()) EnemySpawnPoints.emplace_back(p);
  HeroSpawnPoint = goSpawnPoints ? goSpawnPoints->Find("Hero/point") : nullptr;
}

void CarSingleLevel::SetLevelBuilding(bool enableStatic) {
  if (goStaticLevelBuilding) goStaticLevelBuilding->SetActive(enableStatic);
  if (goLevelBuilding) goLevelBuilding->SetActive(!enableStatic);
}

void CarSingleLevel::OnTriggeredRushCar(const glm::vec3& rushCarPos) {
  AudioQuaroManager::Instance().PlayAudio("Build_Destroy");
  SetColliders(false);
  ShowLevelBuildExplosion(rushCarPos);
  SetLevelBuilding(false);
}

void CarSingleLevel::SetColliders(bool value) {
  if (!goBlocks) return;
  for (runtime::Transform* c : goBlocks->Children()) {
    const std::string& n = c->gameObject().name();
    if (n == "collider_block_left" || n == "collider_block_right" || n == "collider_block_top" ||
        n == "collider_block_back")
      c->gameObject().SetActive(value);
  }
}

void CarSingleLevel::ShowLevelBuildExplosion(const glm::vec3& pos) {
  if (!goLevelBuilding) return;
  const GameConfig& cfg = Config();
  for (runtime::Transform* piece : goLevelBuilding->transform().Children()) {
    auto* rb = piece->gameObject().GetComponent<runtime::Rigidbody>();
    if (!rb) continue;
    // A kinematic body ignores forces, so it must be released before the push.
    rb->SetKinematic(false);
    rb->AddExplosionForce(cfg.levelBuildingExplosionPower, pos, cfg.levelBuildingExplosionRadius, cfg.levelBuildingUpLift);
  }
}

// The pieces have been thrown about, so a new cut instance replaces them, while the whole building
// is just shown again. Walls switched off by OnTriggeredRushCar stay off until SetColliders(true)
// is called.
void CarSingleLevel::RecoverLevelBuilding() {
  if (!goLevelBuildingContainer) return;
  Clear(goLevelBuildingContainer.Get());
  if (runtime::GameObject* b = PutUnder(QuaroGameLogicManager::Instance().GetCurLevelBuildingCut(), goLevelBuildingContainer.Get())) {
    b->SetName("LevelBuilding");
    goLevelBuilding = b;
  }
  SetLevelBuilding(true);
}

bool CarSingleLevel::IsInGame(const runtime::Transform& car) const {
  // Without both walls there is nothing to measure against, so the car counts as inside.
  if (!ColliderBlockFront || !collider_block_back) return true;
  const float z = car.position().z;
  const float front = ColliderBlockFront->transform().position().z;
  const float back = collider_block_back->transform().position().z;
  // min and max make the test independent of which wall has the larger z: walls at 20 and -5
  // accept 7, 20 and -5 but reject 21.
  return z >= std::min(front, back) && z <= std::max(front, back);
}

}  // namespace GameLogic
