#pragma once
// MergeEnemyGenerate: the merge. Two touching cars of one number (or one car hit by a double car)
// become one car of the next number, which pops up between them and jumps to a landing point near
// another car of its number. A number above the player's largest, or a 2048, goes to the show
// instead (NewCarMax).
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "game/cars/BaseGenerate.h"
#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace runtime {
class GameObject;
class Transform;
}  // namespace runtime

namespace GameLogic {

class EnemyCar;
class GameConfig;

class MergeEnemyGenerate : public BaseGenerate {
public:
  explicit MergeEnemyGenerate(GameLogic::SingleEnemyGenerate& single) : SingleEnemyGenerate(&single) {}
  GameLogic::SingleEnemyGenerate* SingleEnemyGenerate;
  runtime::Ref<GameConfig> gameConfig;
  std::vector<runtime::Ref<runtime::Transform>> spawnPoints;

  void init();
  // The new car's node, or none when it went to the show or nothing was done.
  runtime::GameObject* SpawnCar(EnemyCar* enemyCar, runtime::GameObject* me, bool activeKill, bool isTriggerByDoubleCar);
  EnemyCar* GenerateNewMaxCar(runtime::GameObject& goEnemyCar, runtime::GameObject& me, int32_t newMaxCarNumber,
                              const std::string& numberText, bool isShowRushCar);
  void DestroyEnemy(runtime::GameObject* goEnemy, bool activeKill);
  void InitNewEnemyTransform(runtime::GameObject& newEnemy);
  runtime::Transform* GetEndPoint(runtime::GameObject* sameNumberCar);
  glm::vec3 GetRealWorldPosition(const runtime::Transform& endPoint, const runtime::GameObject& newEnemy,
                                 const runtime::GameObject* sameNumberCar) const;
};

// NewCarMax: the show of a new largest number: the car rises in front of the camera, spins, and
// then drops back onto the board (the level is passed) or flies into the HUD's 2048 counter.
class NewCarMax final : public runtime::Component {
public:
  int32_t carNumber = 0;
  void DoMove(bool isShowRushCar);
  // The rise point in front of the camera.
  static constexpr glm::vec3 kRisePoint{-0.01f, 3.3f, 5.66f};
  // A position shake of the board camera: 1 s, strength 3.
  static void ShakeCamera();

  // A show car taken off the board before its show handed the level on (the board cleared under
  // it) still passes the level: the rush follows at once.
  void OnDestroy() override;

private:
  void AfterSpin(bool isShowRushCar);
  bool _passesLevel = false;   // the show ends in the rush
  bool _handedOver = false;    // the rush has been asked for, or will be without this car
};

}  // namespace GameLogic
