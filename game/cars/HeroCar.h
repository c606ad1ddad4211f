#pragma once
// HeroCar: the car the player controls. It waits behind the start line, follows the finger
// sideways while it is down, and drives forward once it is lifted. A normal hero turns into an
// enemy car when it leaves the start line's trigger; a bomb car blows away what it hits, a double
// car doubles the car it hits.
#include <cstdint>

#include "game/cars/HeroCarType.h"
#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace runtime {
class GameObject;
class Rigidbody;
}  // namespace runtime

namespace GameLogic {

enum class HeroState : int32_t { appearing = 0, waiting = 1, ready = 2, running = 3 };

class HeroCar final : public runtime::Component {
public:
  int32_t CarNumber = 0;
  float leftMostValue = 0;
  float rightMostValue = 0;
  runtime::Ref<runtime::Rigidbody> rb;
  HeroCarType carType = HeroCarType::normalCar;
  bool isBombCarTriggered = false;
  bool isDoubleCarTriggered = false;

  static constexpr float _epsilonOffset = 0.1f;
  static constexpr const char* ColliderName = "collider_block_front_clone";

  HeroState CurState() const { return curState; }
  // Launching (to running) gives the colliders back and, for a normal car, lights the nitrogen.
  void SetCurState(HeroState state);

  void init(HeroCarType type);
  void setLeftOrRightMostValue(float leftValue, float rightValue);
  // Moves the car sideways to world x, kept within the limits.
  void OnTouchX(float x);
  bool IsWaiting() const { return curState == HeroState::waiting; }
  bool IsBombCar() const { return carType == HeroCarType::bombCar; }
  bool IsDoubleCar() const { return carType == HeroCarType::doubleCar; }
  bool IsRedCar() const { return carType == HeroCarType::redCar; }
  void SaveColliderState();
  void RecoverCollider();
  void OnHitSomething(runtime::GameObject& other);
  // A position shake of the board camera: 0.5 s, strength 3.
  static void ShakeCamera();

  void Update() override;
  void OnTriggerEnter(runtime::Collider& other) override;
  void OnTriggerExit(runtime::Collider& other) override;

private:
  HeroState curState = HeroState::appearing;
};

}  // namespace GameLogic
