#include "game/cars/EnemyCar.h"

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "game/board/CarSingleLevel.h"
#include "game/board/Game.h"
#include "game/board/GameConfig.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/cars/BezierCurve.h"
#include "game/cars/CarRotateCoin.h"
#include "game/cars/CarUtil.h"
#include "game/cars/ColliderState.h"
#include "game/cars/GameGenerate.h"
#include "game/cars/MergeEnemyGenerate.h"
#include "game/platform/ResourceQuaroManager.h"
#include "game/profile/UserQuaroManager.h"
#include "runtime/core/Core.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Collision.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/services/Random.h"

namespace GameLogic {

namespace {
const GameConfig& Config() {
  static const GameConfig kDefaults;
  const GameConfig* c = QuaroGameLogicManager::Instance().GameConfig.Get();
  return c ? *c : kDefaults;
}
}  // namespace

void EnemyCar::Start() {
  bezierCurve = gameObject().GetComponent<BezierCurveNoTransformPoint>();
  curT = 0;
  IsHitBySimilarCar = false;
}

void EnemyCar::SetCoinCar() {
  auto& logic = QuaroGameLogicManager::Instance();
  isCoinCar = true;
  // A repeated call reuses the coin node but still draws a new amount below.
  if (!goCoin) {
    runtime::GameObject* coin = ResourceQuaroManager::Instance().InstanceGameObject("Prefab/Coin/Coin");
    if (coin) {
      if (logic.Game && logic.Game->CoinContainer) coin->transform().SetParent(logic.Game->CoinContainer.Get(), true);
      coin->transform().SetLocalPosition({0, 1.56f, -0.09f});
      coin->transform().SetLocalScale(glm::vec3(0.5f));
      if (auto* spin = coin->GetComponent<CarRotateCoin>()) {
        spin->speed = 500;
        spin->SetTarget(&gameObject());
      }
      goCoin = coin;
    }
  }
  if (goCoin) goCoin->SetActive(true);
  const auto* data = logic.GameData.get();
  // With fewer than two range values Coin keeps its present amount, 0 on a new car.
  if (data && data->ToRandomCoinRange.size() >= 2) {
    const int32_t lo = data->ToRandomCoinRange[0], hi = data->ToRandomCoinRange[1];
    Coin = runtime::Random::Global().Range(lo, hi);
  }
}

void EnemyCar::BeforeDestroy(bool activeKill) {
  if (!isCoinCar) return;
  if (!activeKill) {
    const glm::vec3 at = goCoin ? goCoin->transform().position() : transform().position();
    // The coins are paid here, HUD or not; the HUD only flies them into its counter.
    UserQuaroManager::Instance().AddCoin(Coin, true, true);
    QuaroGameLogicManager::Instance().Events().CoinCarMerged(Coin, at);
  }
  if (goCoin) runtime::Destroy(goCoin.Get());
}

void EnemyCar::InitBezierCurve(const glm::vec3& target) {
  const GameConfig& cfg = Config();
  startPoint = transform().position();
  endPoint = target;
  // The control point pulls the curve but is not reached: with both ends at height 0 and
  // highestHeight 4, the car peaks at 0.5 x 4 = 2.
  pathPoint = {(startPoint.x + endPoint.x) * 0.5f, cfg.highestHeight, (startPoint.z + endPoint.z) * 0.5f};
  points = {startPoint, pathPoint, endPoint};
  // A flight may be set up before Start has run, so the component is looked up here as well.
  if (!bezierCurve) bezierCurve = gameObject().GetComponent<BezierCurveNoTransformPoint>();
  if (bezierCurve) bezierCurve->points = points;
  deltaT = maxT = cfg.maxT;
  accelerateT = cfg.accelerateT;
  curT = 0;
  curState = EnemyCarState::Bezier;
  rb = gameObject().GetComponent<runtime::Rigidbody>();
  if (rb) {
    // The mass must be read before the flight mass replaces it; ResetToNormal restores this value.
    _oldMass = rb->mass();
    rb->SetMass(cfg.initialBezierMass);
    rb->SetUseGravity(false);
  }
  // Makes the colliders triggers for the flight. ResetToNormal does not touch those flags;
  // RecoverColliderState gives them back.
  SaveCollider(true);
}

void EnemyCar::ResetToNormal() {
  rb = gameObject().GetComponent<runtime::Rigidbody>();
  if (rb) {
    rb->SetUseGravity(true);
    // A car that never flew has no saved mass: it keeps the one it has (0 would pin it).
    if (_oldMass > 0) rb->SetMass(_oldMass);
  }
  curT = 0;
  curState = EnemyCarState::Normal;
}

void EnemyCar::SaveCollider(bool) {
  if (auto* s = gameObject().GetComponent<ColliderState>()) s->SaveCollider();
}

void EnemyCar::RecoverColliderState() {
  if (auto* s = gameObject().GetComponent<ColliderState>()) s->RecoverCollider();
}

namespace {
// The street of the current level, inside its walls, as x and z ranges; false without a level.
bool StreetArea(glm::vec2& lo, glm::vec2& hi) {
  const Game* game = QuaroGameLogicManager::Instance().Game.Get();
  const CarSingleLevel* level = game ? game->CurrentCarSingleLevel() : nullptr;
  if (!level || !level->collider_block_left || !level->collider_block_right || !level->ColliderBlockFront ||
      !level->collider_block_back)
    return false;
  const runtime::Bounds left = level->collider_block_left->bounds(), right = level->collider_block_right->bounds();
  const runtime::Bounds front = level->ColliderBlockFront->bounds(), back = level->collider_block_back->bounds();
  lo = {left.center.x + left.extents.x, front.center.z + front.extents.z};
  hi = {right.center.x - right.extents.x, back.center.z - back.extents.z};
  return lo.x < hi.x && lo.y < hi.y;
}
}  // namespace

glm::vec3 EnemyCar::WayOffTheCrowd() const {
  // Towards the nearest spot of road that no other car covers, looked for on a grid over the
  // street; towards the middle of the street when none is free.
  const glm::vec3 p = transform().position();
  glm::vec2 lo(-2.4f, 4.0f), hi(2.4f, 23.0f);
  StreetArea(lo, hi);
  const float margin = 0.6f;  // half a car's width and a little
  std::vector<glm::vec2> others;
  if (const Game* game = QuaroGameLogicManager::Instance().Game.Get(); game && game->EnemyContainer)
    for (runtime::Transform* t : game->EnemyContainer->Children())
      if (t != &transform()) others.emplace_back(t->position().x, t->position().z);
  float best = INFINITY;
  glm::vec2 to(0.0f, p.z);
  for (float x = lo.x + margin; x <= hi.x - margin; x += 0.4f)
    for (float z = lo.y + 1.0f; z <= hi.y - 1.0f; z += 0.5f) {
      bool free = true;
      for (const glm::vec2& o : others)
        if (std::abs(o.x - x) < 1.1f && std::abs(o.y - z) < 1.8f) {
          free = false;
          break;
        }
      const float d = glm::length(glm::vec2(x - p.x, z - p.z));
      if (free && d < best) best = d, to = {x, z};
    }
  glm::vec2 d(to.x - p.x, to.y - p.z);
  if (glm::length(d) < 1e-3f) d = {p.x >= 0 ? -1.0f : 1.0f, 0.0f};
  d = glm::normalize(d);
  return {d.x, 0.0f, d.y};
}

void EnemyCar::SlideOffTheCrowd() {
  // A car that came to rest on top of others (a merge's jump or a bomb landed it there) hides
  // their numbers and its own: it slides off them towards free road until it is down on the
  // road. A car in the air, held or pinned is left alone.
  if (!rb) rb = gameObject().GetComponent<runtime::Rigidbody>();
  runtime::Rigidbody* body = rb.Get();
  const glm::vec3 p = transform().position();
  if (!body || body->isKinematic() || !body->useGravity() || p.y < kOnTheRoad) {
    _restingOnCars = 0;
    return;
  }
  if (std::abs(body->velocity().y) > 0.5f && _restingOnCars < kSettle) {
    _restingOnCars = 0;  // still falling or thrown: not resting yet
    return;
  }
  const float before = _restingOnCars;
  _restingOnCars += runtime::Time::fixedDeltaTime();
  if (_restingOnCars < kSettle) return;
  // The way is looked for again now and then, as the cars below move.
  if (before < kSettle || std::fmod(_restingOnCars - kSettle, 0.5f) < runtime::Time::fixedDeltaTime())
    _slideDirection = WayOffTheCrowd();
  body->AddForce(_slideDirection * 12.0f, runtime::ForceMode::Acceleration);
}

void EnemyCar::FixedUpdate() {
  if (curState == EnemyCarState::Normal) SlideOffTheCrowd();
  if (curState != EnemyCarState::Bezier || !QuaroGameLogicManager::Instance().CanPlay) return;
  const glm::vec3 p = BezierCurve::GetPoint(points[0], points[1], points[2], curT);
  transform().SetPosition(p);
  if (rb) rb->SetVelocity(glm::vec3(0.0f));
  curT += deltaT;
  // Slower on the way up, faster on the way down.
  deltaT += curT > 0.5f ? accelerateT : -accelerateT;
  if (curT >= Config().finalTime) ResetToNormal();
}

void EnemyCar::OnCollisionEnter(const runtime::Collision& collision) {
  Utils::CarUtil::ClearCarEffect(&gameObject());
  auto& logic = QuaroGameLogicManager::Instance();
  if (!logic.CanPlay) return;
  if (curState == EnemyCarState::Bezier) {
    // A falling car that lands on something drops from there; a flying car never merges.
    if (curT > 0.5f) ResetToNormal();
    return;
  }
  runtime::GameObject* other = collision.gameObject();
  EnemyCar* otherCar = other ? other->GetComponent<EnemyCar>() : nullptr;
  if (!otherCar || !otherCar->enabled()) return;
  if (otherCar->CarNumber >= 2048 || otherCar->CarNumber != CarNumber) return;
  if (otherCar->IsHitBySimilarCar || IsHitBySimilarCar) return;
  IsHitBySimilarCar = true;
  otherCar->IsHitBySimilarCar = true;
  if (logic.GameGenerate && logic.GameGenerate->MergedEnemyGenerate)
    logic.GameGenerate->MergedEnemyGenerate->SpawnCar(otherCar, &gameObject(), false, false);
}

}  // namespace GameLogic
