#include "game/cars/EnemyCar.h"

#include <string>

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
  pathPoint = {(startPoint.x + endPoint.x) * 0.5f, cfg.highestHeight, (startPoint.z + endPoint.z) * 0.5f};
  points = {startPoint, pathPoint, endPoint};
  if (!bezierCurve) bezierCurve = gameObject().GetComponent<BezierCurveNoTransformPoint>();
  if (bezierCurve) bezierCurve->points = points;
  deltaT = maxT = cfg.maxT;
  accelerateT = cfg.accelerateT;
  curT = 0;
  curState = EnemyCarState::Bezier;
  rb = gameObject().GetComponent<runtime::Rigidbody>();
  if (rb) {
    _oldMass = rb->mass();
    rb->SetMass(cfg.initialBezierMass);
    rb->SetUseGravity(false);
  }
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

void EnemyCar::FixedUpdate() {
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
