/*
 * Ties the board scene to the game logic: it looks up the scene's nodes, fills them with level
 * chunks and ground, and then passes each frame's time on to the logic manager. Init does this in
 * a fixed order, since the chunks are built from settings reached through the manager. The chunks
 * are numbered from the record's level, and the current and next chunk are later found by those
 * same numbers, so the record and the chunk list have to move together.
 */
#include "game/board/Game.h"

#include <string>

#include "game/board/GameConfig.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/profile/UserQuaroManager.h"
#include "runtime/core/Core.h"
#include "runtime/render/Camera.h"

namespace GameLogic {

namespace {
// Level 1 stands in while there is no record, for building the chunks and for looking them up
// alike, so the two agree.
int32_t RecordGameLevel() {
  const auto& users = UserQuaroManager::Instance();
  return users.Record() ? users.Record()->GameLevel : 1;
}
void DestroyChildren(runtime::Transform* t) {
  if (!t) return;
  // Walks a copy, because detaching a child changes the parent's own list. Detaching at once also
  // means the parent holds no old child when the caller adds new ones, whenever the destruction
  // itself takes place.
  for (runtime::Transform* c : std::vector<runtime::Transform*>(t->Children())) {
    c->SetParent(nullptr, false);
    runtime::Destroy(&c->gameObject());
  }
}
}  // namespace

bool Game::Init() {
  gameObject().SetActive(true);
  runtime::Transform& root = transform();
  bool ok = true;
  // A missing node only clears `ok` and the search goes on, so one run logs every missing path,
  // not just the first.
  auto find = [&](const char* path) -> runtime::Transform* {
    runtime::Transform* t = root.Find(path);
    if (!t) {
      runtime::Log::Error(std::string("Game: the board scene has no ") + path);
      ok = false;
    }
    return t;
  };
  runtime::Transform* camera = find("GameCamera");
  GameCamera = camera ? camera->gameObject().GetComponent<runtime::Camera>() : nullptr;
  HeroContainer = find("HeroContainer");
  EnemyContainer = find("EnemyContainer");
  RushCarContainer = find("RushCarContainer");
  CoinContainer = find("CoinContainer");
  StartLineContainer = find("StartLineContainer");
  EffectContainer = find("EffectContainer");
  GameScene = find("GameScene");
  Levels = find("GameScene/Levels");
  Ground = find("GameScene/Ground");
  goSpawnPoints = find("SpawnPoints");
  HeroSpawnPoint = find("SpawnPoints/Hero");
  EnemySpawnPoints = find("SpawnPoints/Enemy");
  if (!GameCamera) ok = false;
  if (!ok) return false;
  // InitLevels appends to this list, so it is emptied before the chunks are built.
  SingleLevelList.clear();
  auto& logic = QuaroGameLogicManager::Instance();
  // The manager gets this component and the config before InitLevels, which reads the chunk count
  // and spacing through it. Its own Init comes last, when chunks and ground are in place.
  logic.Game = this;
  logic.GameConfig = gameObject().GetComponent<GameLogic::GameConfig>();
  if (!logic.GameConfig) logic.GameConfig = &gameObject().AddComponent<GameLogic::GameConfig>();
  InitLevels();
  InitGround();
  logic.Init();
  return true;
}

CarSingleLevel* Game::GetSingleLevel(int32_t gameLevel) const {
  for (auto& level : SingleLevelList)
    if (level->GameLevel() == gameLevel) return level.get();
  return nullptr;
}

CarSingleLevel* Game::CurrentCarSingleLevel() const { return GetSingleLevel(RecordGameLevel()); }
CarSingleLevel* Game::NextCarSingleLevel() const { return GetSingleLevel(RecordGameLevel() + 1); }

void Game::SceneChanged() {
  InitGround();
  if (CarSingleLevel* current = CurrentCarSingleLevel()) current->SceneChanged();
  if (CarSingleLevel* next = NextCarSingleLevel()) next->SceneChanged();
}

void Game::InitLevels() {
  auto& logic = QuaroGameLogicManager::Instance();
  DestroyChildren(Levels.Get());
  const int32_t gameLevel = RecordGameLevel();
  const int32_t total = logic.GameConfig ? logic.GameConfig->totalLevels : 2;
  const float distance = logic.GameConfig ? logic.GameConfig->deltaLevelDistance : 33.6f;
  // With record level 5, two chunks and a spacing of 33.6, this makes chunk 5 at z 0 and chunk 6
  // at z 33.6. A chunk that cannot be made is skipped without shifting the number or place of the
  // next.
  for (int32_t i = 0; i < total; ++i) {
    runtime::GameObject* chunk = logic.GetCurLevelPrefab();
    if (!chunk) continue;
    chunk->transform().SetParent(Levels.Get(), false);
    chunk->transform().SetLocalPosition({0, 0, distance * static_cast<float>(i)});
    chunk->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    chunk->transform().SetLocalScale(glm::vec3(1.0f));
    chunk->SetName("Level_" + std::to_string(i + gameLevel));
    SingleLevelList.push_back(std::make_unique<CarSingleLevel>(chunk, i + gameLevel));
  }
  RushEndPoint = SingleLevelList.empty() ? nullptr : SingleLevelList.back()->HeroSpawnPoint;
}

void Game::InitGround() {
  DestroyChildren(Ground.Get());
  runtime::GameObject* ground = QuaroGameLogicManager::Instance().GetCurGroundPrefab();
  if (!ground) return;
  ground->transform().SetParent(Ground.Get(), false);
  ground->transform().SetLocalPosition({0, -0.7f, -8});
  ground->transform().SetLocalScale({50, 1, 120});
}

void Game::Update() {
  auto& logic = QuaroGameLogicManager::Instance();
  // Only the component registered with the manager drives it, so a Game whose Init stopped early
  // does not tick the logic.
  if (logic.Game.Get() == this) logic.update(runtime::Time::deltaTime());
}

}  // namespace GameLogic
