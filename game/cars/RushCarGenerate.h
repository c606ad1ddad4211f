#pragma once
// The level-finish rush: a car drives from the hero's spot through the board to the next chunk,
// kicks the cars aside, breaks the level building, and the camera follows it; the level is
// completed when the camera has arrived.
#include <cstdint>

#include "game/cars/BaseGenerate.h"
#include "runtime/core/Component.h"

namespace runtime {
class Transform;
}

namespace GameLogic {

class RushCarGenerate : public BaseGenerate {
public:
  void Spawn();
};

enum class RushCarState : int32_t { Running = 0 };

class PassLevelRushCar final : public runtime::Component {
public:
  // Schedules the run 2 s later and vibrates once.
  void Init();
  runtime::Transform* getRushEndPoint() const;
  void RunRush();
  bool HasHitBuilding() const { return _isTrigger; }
  bool HasKickedCars() const { return _isEnemyTriggered; }

  void OnTriggerEnter(runtime::Collider& other) override;

  static constexpr float kStartDelay = 2.0f;
  static constexpr float kRunTime = 3.0f;

private:
  RushCarState _curState = RushCarState::Running;
  bool _isTrigger = false;
  bool _isEnemyTriggered = false;
};

}  // namespace GameLogic
