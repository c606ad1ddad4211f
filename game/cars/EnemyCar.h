#pragma once
// EnemyCar: a numbered car on the street. It rests under physics, may fly along a curve (a merged
// car jumping to its landing point), may carry a spinning coin, and starts a merge when it touches
// another enemy car of its number.
#include <array>
#include <cstdint>

#include <glm/vec3.hpp>

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace runtime {
class GameObject;
class Rigidbody;
}  // namespace runtime

namespace GameLogic {

class BezierCurveNoTransformPoint;

enum class EnemyCarState : int32_t { Normal = 0, Bezier = 1 };

class EnemyCar final : public runtime::Component {
public:
  EnemyCarState curState = EnemyCarState::Normal;
  int32_t CarNumber = 0;
  bool IsHitBySimilarCar = false;
  bool IsRedCar = false;
  bool isCoinCar = false;
  int32_t Coin = 0;
  runtime::Ref<runtime::GameObject> goCoin;

  glm::vec3 startPoint{0.0f}, endPoint{0.0f}, pathPoint{0.0f};
  std::array<glm::vec3, 3> points{};
  float accelerateT = 0;
  float curT = 0;
  float deltaT = 0;
  float maxT = 0;
  runtime::Ref<BezierCurveNoTransformPoint> bezierCurve;
  runtime::Ref<runtime::Rigidbody> rb;

  bool IsCoinCar() const { return isCoinCar; }
  void SetCurState(EnemyCarState state) { curState = state; }
  // The mass the car had before its flight; 0 while it never flew.
  float OldMass() const { return _oldMass; }

  void SetCoinCar();
  // Just before the node is destroyed: a coin car pays its coin unless `activeKill` (the board
  // being cleared), and its coin goes.
  void BeforeDestroy(bool activeKill);
  void InitBezierCurve(const glm::vec3& realTargetWorldPos);
  // Ends a flight, or puts a car back under physics. A car that never flew keeps its mass.
  void ResetToNormal();
  void SaveCollider(bool triggerValue);
  void RecoverColliderState();

  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const runtime::Collision& collision) override;

  // Above this height a car at rest stands on other cars, not on the road.
  static constexpr float kOnTheRoad = 0.3f;

private:
  void SlideOffTheCrowd();
  glm::vec3 WayOffTheCrowd() const;

  float _oldMass = 0;
  // How long the car has stood still on top of other cars.
  float _restingOnCars = 0;
  // Which way it slides off them.
  glm::vec3 _slideDirection{0.0f};
  // How long a car stands still on others before it slides off.
  static constexpr float kSettle = 0.2f;
};

}  // namespace GameLogic
