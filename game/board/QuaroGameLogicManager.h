#pragma once
// QuaroGameLogicManager: the referee of the board. It holds what every board part needs (the
// scene, the tuning values, the per-launch data, the number ladder, the hero car, the start line),
// runs the 0.2 s tick (hero supply, cars that left the street, the car count, coin cars), and owns
// the consequences of a merge and the level flow: passing a level, finishing it after the rush,
// continuing after a failure, and rebuilding the board for a new car skin.
#include <cstdint>
#include <memory>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/base/Singleton.h"
#include "game/board/BoardEvents.h"
#include "game/board/CarNumberManager.h"
#include "game/board/GameData.h"
#include "game/cars/HeroCarType.h"
#include "runtime/core/Ref.h"

namespace runtime {
class GameObject;
}

namespace GameLogic {

class Game;
class GameConfig;
class GameGenerate;
class HeroCar;
class EnemyCar;

class QuaroGameLogicManager : public Singleton<QuaroGameLogicManager> {
public:
  runtime::Ref<GameLogic::Game> Game;
  runtime::Ref<GameLogic::GameGenerate> GameGenerate;
  runtime::Ref<GameLogic::GameConfig> GameConfig;
  std::unique_ptr<GameLogic::GameData> GameData;
  std::unique_ptr<GameLogic::CarNumberManager> CarNumberManager;
  runtime::Ref<GameLogic::HeroCar> HeroCar;
  runtime::Ref<runtime::GameObject> GoStartLine;
  // The tick acts only while true: false at launch, set by the end of start-up or by the guide.
  bool CanPlay = false;
  // Set by each launch of a hero car; the first counted merge afterwards clears it.
  bool IsAddMergeCount = false;

  // Who hears what the board tells the HUD and the screens; none puts back the logging default.
  void SetEvents(std::shared_ptr<BoardEvents> events);
  BoardEvents& Events();
  // The same object as shared (the built-in player wraps it to watch what the board reports).
  std::shared_ptr<BoardEvents> SharedEvents() {
    Events();
    return _events;
  }

  // Called by Game::Init: the ladder, the per-launch data, the spawner and the first board.
  void Init();
  // Every frame; acts at most once per 0.2 s of real time.
  void update(float deltaTime);
  // The number of cars on the street (children of the enemy container, this frame's destroyed
  // ones included).
  int32_t EnemyCount() const;

  // --- the launch control ---
  // The waiting hero car was let go: its bomb or double car is taken from the player's stock, the
  // start line hides, the next merge is counted and "Car_Go" plays; then the screens hear of it.
  void Launch(HeroCarType carType);

  // --- what the screens call ---
  // The kind of hero car on the start line; none when there is none.
  std::optional<HeroCarType> WaitingHeroType() const;
  // The next target number after the player's largest: the board's ladder once it is built, the
  // level table's before that.
  int32_t NextCarNumber(int32_t carMaxNumber) const;
  // The level-fail screen's continue, after UserQuaroManager::PassLevelFailed().
  void LevelFailed();
  // The replay screen: the street starts again. The run starts again from 128 (the power-up
  // stock is kept), the cars go as after a failure's continue, and a fresh board is placed. False,
  // and nothing changes, while a level is being passed or before the board is built.
  bool StartStreetAgain();
  // The skin screen: the same board again with the new car skin.
  void ChangeCarSkin();
  // The skin screen: ground, roads, buildings, start line and decorations of the new scene skin.
  void SceneChanged();
  // The HUD's bomb and double buttons: a waiting hero becomes that power-up car (nothing while
  // the hero slides in, is dragged or drives).
  void SpawnHero(HeroCarType carType);
  // Shows or hides the start line (a launch hides it).
  void SetStartLineVisible(bool visible);
  // Rewrites the board snapshot from every car on the street (before the record is saved).
  void SaveBoard();

  // --- board rules ---
  runtime::GameObject* scanSameCarNumber(int32_t carNumber, uint64_t instanceId) const;
  void destroySingleEnemy(runtime::GameObject* goEnemy, bool activeKill);
  void MergeEnemy(int32_t carNumber);
  bool ShowComboTip();
  void UpdateGameLevelData();
  void NewGameLevel(const std::function<void()>& action);
  void BeforeLevelCompleted();
  void LevelCompleted();
  void ClearHero();
  void ClearEnemy();
  void ResetEnemiesToNormal();
  void resetCamera();

  // --- templates ---
  runtime::GameObject* GetCurLevelPrefab();
  runtime::GameObject* GetCurGroundPrefab();
  runtime::GameObject* GetRoadPrefab();
  runtime::GameObject* getStartlinePrefab();
  runtime::GameObject* GetCurLevelBuilding();
  runtime::GameObject* GetCurLevelBuildingCut();
  std::vector<runtime::GameObject*> GetDecorativePrefabs();
  runtime::GameObject* GetHeroPrefabByCarType(HeroCarType carType);

  // Seconds between a full street and the level-fail screen.
  static constexpr float kLevelFailDelay = 2.0f;

private:
  friend class Singleton<QuaroGameLogicManager>;
  QuaroGameLogicManager() = default;

  EnemyCar* PickCoinCar() const;
  void LeavingCarCheck();
  void ReportCarCount();
  int32_t SceneId() const;
  int32_t CarId() const;

  std::shared_ptr<BoardEvents> _events;
  int32_t _oldEnemyCount = 0;
  float _coinTime = 0;
  float _lastUpdateTime = 0;
  int32_t _updateTimes = 0;
  // A 2 s level-fail watch is waiting (one per full street).
  bool _failWatchPending = false;
  // The car that waits while a new player reads the guide has been supplied.
  bool _guideHeroSupplied = false;
  // The combo text on show: a newer combo replaces it rather than rising over it.
  runtime::Ref<runtime::GameObject> _comboTip;
};

}  // namespace GameLogic
