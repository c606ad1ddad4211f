/*
 * Turns two cars into one of the next number and, for a record number or a 2048, runs a show in
 * place of the ordinary jump. SpawnCar looks up the next number and picks the route: either a new
 * car pops up at the midpoint and leaps towards a landing point, or GenerateNewMaxCar builds a car
 * held out of physics and gives it a NewCarMax. That component rises, spins and then drops back or
 * flies to the counter. When the number is a record, the show also has to pass the level on, and
 * _handedOver records that this has been arranged.
 */
#include "game/cars/MergeEnemyGenerate.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "game/base/TimeUtil.h"
#include "game/board/Game.h"
#include "game/board/GameConfig.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/cars/CarUtil.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/EnemyCarNum.h"
#include "game/cars/GameGenerate.h"
#include "game/cars/TransformUtil.h"
#include "game/profile/UserQuaroManager.h"
#include "runtime/core/Core.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/Camera.h"
#include "runtime/services/Random.h"
#include "runtime/tween/Tween.h"

namespace GameLogic {

namespace {
// Prefers the builder's own config, then the manager's, then built-in defaults, so callers can use
// the reference without a null check.
const GameConfig& ConfigOf(const runtime::Ref<GameConfig>& mine) {
  static const GameConfig kDefaults;
  if (mine) return *mine;
  const GameConfig* c = QuaroGameLogicManager::Instance().GameConfig.Get();
  return c ? *c : kDefaults;
}
// Without a user record the maximum is 0, which makes any positive merged number count as a
// record.
int32_t CarMaxNumber() {
  const auto& users = UserQuaroManager::Instance();
  return users.Record() ? users.Record()->CarMaxNumber : 0;
}
}  // namespace

// Takes a copy of the spawn point list, so the points must already have been generated and
// GameGenerate registered with the manager.
void MergeEnemyGenerate::init() {
  auto& logic = QuaroGameLogicManager::Instance();
  gameConfig = logic.GameConfig;
  if (logic.GameGenerate) spawnPoints = logic.GameGenerate->spawnPoints;
}

void MergeEnemyGenerate::DestroyEnemy(runtime::GameObject* goEnemy, bool activeKill) {
  QuaroGameLogicManager::Instance().destroySingleEnemy(goEnemy, activeKill);
}

void MergeEnemyGenerate::InitNewEnemyTransform(runtime::GameObject& newEnemy) {
  newEnemy.transform().SetEulerAngles({0, 180, 0});
}

// A car of the same number wins; otherwise a random spawn point is drawn. Dead references are
// filtered out first, so each live point has an equal chance. Null means that no point is left and
// the new car does not jump.
runtime::Transform* MergeEnemyGenerate::GetEndPoint(runtime::GameObject* sameNumberCar) {
  if (sameNumberCar) return &sameNumberCar->transform();
  std::vector<runtime::Transform*> live;
  for (auto& p : spawnPoints)
    if (p) live.push_back(p.Get());
  if (live.empty()) return nullptr;
  return live[runtime::Random::Global().Range(0, static_cast<int>(live.size()))];
}

// Picks a spot on the line from the new car N to the target E, at height 0. With N at z = 0, E at
// z = 10, R = 1, basePercent = 0.5 and a random share of 0.25, a same-number target gives a = 9, b
// = 1 and f = 0.75 * (8 - 1) = 5.25. For a spawn point a stays 10, so f = 0.75 * (9 - 1) = 6.
glm::vec3 MergeEnemyGenerate::GetRealWorldPosition(const runtime::Transform& endPoint, const runtime::GameObject& newEnemy,
                                                   const runtime::GameObject* sameNumberCar) const {
  const GameConfig& cfg = ConfigOf(gameConfig);
  const glm::vec3 E = endPoint.position();
  const glm::vec3 N = newEnemy.transform().position();
  const float R = cfg.realCarRadius;
  // With this probability the car lands exactly on the target instead of short of it.
  if (runtime::Random::Global().Value() <= cfg.arriveProbability) return {E.x, 0, E.z};
  const glm::vec3 diff = E - N;
  const float len = glm::length(diff);
  // A car already standing on its target has no direction; the zero vector avoids dividing by
  // zero, and the result is the car's own x and z.
  const glm::vec3 d = len > 1e-5f ? diff / len : glm::vec3(0.0f);
  const glm::vec3 a = sameNumberCar ? E - d * R : E;
  const glm::vec3 b = N + d * R;
  float f = (cfg.basePercent + runtime::Random::Global().Range(0.0f, 1.0f - cfg.basePercent)) * (glm::length(a - b) - R);
  // Stops a jump backwards. With R = 1 and a same-number car 2 away, a and b coincide and the
  // length becomes 0 - 1 = -1, so the car lands where it is.
  if (f <= 0) f = 0;
  return {N.x + f * d.x, 0, N.z + f * d.z};
}

runtime::GameObject* MergeEnemyGenerate::SpawnCar(EnemyCar* enemyCar, runtime::GameObject* me, bool activeKill,
                                                  bool isTriggerByDoubleCar) {
  auto& logic = QuaroGameLogicManager::Instance();
  if (!enemyCar || !me) return nullptr;
  if (logic.GameData && logic.GameData->IsLevelAnimPlaying) return nullptr;
  const CarNumberInfo* next = logic.CarNumberManager ? logic.CarNumberManager->GetNextCarNumberInfo(enemyCar->CarNumber) : nullptr;
  if (!next) return nullptr;
  const int32_t n = next->Number();
  // Read before MergeEnemy reports the new number, so the comparison below uses the maximum as it
  // stood before this merge.
  const int32_t m = CarMaxNumber();
  logic.MergeEnemy(n);
  runtime::GameObject& goEnemy = enemyCar->gameObject();

  // With m = 256, n = 512 is a record and passes the level; with m = 2048, another 2048 gets the
  // show without passing it; with m = 1024, n = 512 merges in the ordinary way.
  if (m < n || n == 2048) {
    GenerateNewMaxCar(goEnemy, *me, n, std::to_string(n), m < n);
    if (m < n) logic.UpdateGameLevelData();
    return nullptr;
  }

  // The midpoint has to be taken while both cars still exist; the effect, the explosion and the
  // new car all use it.
  const TransformCopy c = Utils::TransformUtil::GetMiddlePoint(goEnemy.transform(), me->transform());
  Utils::CarUtil::ShowCarEffect(c.position, Utils::CarUtil::kCarSynthesis);
  if (!isTriggerByDoubleCar) DestroyEnemy(me, activeKill);
  DestroyEnemy(&goEnemy, activeKill);
  // Pushes the neighbours before the new car is spawned into the gap.
  Utils::ForceUtil::AddExplosionForce(c.position, ExplosionForceType::merge);

  EnemyKeyInfo info(c, n, false);
  runtime::GameObject* car = SingleEnemyGenerate->Spawn(info);
  if (!car) return nullptr;
  InitNewEnemyTransform(*car);
  // Held as a Ref because the car may be gone before the appear animation ends; its colliders are
  // restored only then.
  runtime::Ref<EnemyCar> newCar(car->GetComponent<EnemyCar>());
  Utils::TransformUtil::PlayAppearAnim(*car, [newCar] {
    if (newCar) newCar->RecoverColliderState();
  });
  // The new car's own id goes along because it carries number n as well.
  runtime::GameObject* same = logic.scanSameCarNumber(n, car->InstanceId());
  if (runtime::Transform* end = GetEndPoint(same)) {
    const glm::vec3 p = GetRealWorldPosition(*end, *car, same);
    if (newCar) newCar->InitBezierCurve(p);
  }
  return car;
}

EnemyCar* MergeEnemyGenerate::GenerateNewMaxCar(runtime::GameObject& goEnemyCar, runtime::GameObject& me,
                                                int32_t newMaxCarNumber, const std::string& numberText,
                                                bool isShowRushCar) {
  auto& logic = QuaroGameLogicManager::Instance();
  const GameConfig& cfg = ConfigOf(gameConfig);
  const TransformCopy c = Utils::TransformUtil::GetMiddlePoint(goEnemyCar.transform(), me.transform());
  Utils::CarUtil::ShowCarEffect(c.position, Utils::CarUtil::kCarSynthesis);
  DestroyEnemy(&me, false);
  DestroyEnemy(&goEnemyCar, false);
  runtime::GameObject* car = SingleEnemyGenerate->Spawn(EnemyKeyInfo(c, newMaxCarNumber, false));
  if (!car) return nullptr;
  auto* enemy = car->GetComponent<EnemyCar>();
  // From here to the trigger flag the car is taken out of play: colliders saved, merging component
  // off, no gravity, kinematic. AfterSpin undoes the collider and body changes for a car that
  // returns to the board.
  enemy->SaveCollider(true);
  enemy->SetEnabled(false);
  if (auto* labels = car->GetComponent<EnemyCarNum>()) labels->SetCarNumberByCarNumberInfo(numberText);
  InitNewEnemyTransform(*car);
  if (auto* rb = car->GetComponent<runtime::Rigidbody>()) {
    rb->SetUseGravity(false);
    rb->SetKinematic(true);
  }
  if (auto* root = car->GetComponent<runtime::BoxCollider>()) root->SetTrigger(true);
  auto& show = car->AddComponent<NewCarMax>();
  // Setting carNumber after this call is fine, since DoMove only starts the rise and a timer; the
  // number is first read in AfterSpin.
  show.DoMove(isShowRushCar);
  show.carNumber = newMaxCarNumber;
  // The show car always has the size of a 512, whatever its number.
  if (auto* rb = car->GetComponent<runtime::Rigidbody>()) rb->SetMass(cfg.initialMass + cfg.deltaMass * 7);
  // With initialScale = 1 and deltaScale = 0.1 the scale is 1.7.
  car->transform().SetLocalScale(glm::vec3(cfg.initialScale + cfg.deltaScale * 7));
  // Only a record stops play and removes the waiting hero; a repeated 2048 flies off while the
  // game goes on.
  if (isShowRushCar) {
    logic.CanPlay = false;
    logic.ClearHero();
  }
  return enemy;
}

void NewCarMax::ShakeCamera() {
  auto& logic = QuaroGameLogicManager::Instance();
  if (logic.Game && logic.Game->GameCamera)
    runtime::Tweens::ShakePosition(logic.Game->GameCamera->transform(), 1.0f, 3.0f, 10, 90, true);
}

// One second of rise, then two full turns in two seconds, so AfterSpin runs about three seconds
// after the start. Each callback checks self, as the car can be removed in between.
void NewCarMax::DoMove(bool isShowRushCar) {
  _passesLevel = isShowRushCar;
  runtime::Tweens::Move(transform(), kRisePoint, 1.0f);
  runtime::Ref<NewCarMax> self(this);
  TimeUtil::Instance().DelayCallback(1.0f, [self, isShowRushCar] {
    if (!self) return;
    runtime::Tweens::Rotate(self->transform(), {0, 720, 0}, 2.0f, runtime::RotateMode::WorldAxisAdd)
        .OnComplete([self, isShowRushCar] {
          if (self) self->AfterSpin(isShowRushCar);
        });
  });
}

void NewCarMax::AfterSpin(bool isShowRushCar) {
  auto& logic = QuaroGameLogicManager::Instance();
  runtime::Ref<runtime::GameObject> car(&gameObject());
  // A first 2048 takes this branch and also passes the level; a later one only flies to the
  // counter. Any other record drops back onto the board.
  if (!isShowRushCar || carNumber == 2048) {
    // Into the HUD's 2048 counter.
    glm::vec2 screen(0.0f);
    glm::vec3 target = transform().position() + glm::vec3(0, 4, 0);
    if (logic.Events().Car2048CountScreenPoint(screen))
      target = Utils::TransformUtil::ConvertUIToWorldPosition(screen, transform());
    // The move and the scaling end together; the level goes on from the move's end, before the car
    // (the scaling's target) is removed.
    runtime::Tweens::Scale(transform(), 0.2f, 1.0f);
    runtime::Ref<NewCarMax> self(this);
    runtime::Tweens::Move(transform(), target, 1.0f).OnComplete([car, self, isShowRushCar] {
      // Set before the car is destroyed below, so that OnDestroy does not pass the level a second
      // time.
      if (self) self->_handedOver = true;
      if (isShowRushCar) {
        ShakeCamera();
        QuaroGameLogicManager::Instance().BeforeLevelCompleted();
      }
      if (car) QuaroGameLogicManager::Instance().destroySingleEnemy(car.Get(), true);
    });
    return;
  }
  // Back onto the board; the level ends a second later.
  if (auto* rb = gameObject().GetComponent<runtime::Rigidbody>()) {
    rb->SetKinematic(false);
    rb->SetUseGravity(true);
  }
  if (auto* enemy = gameObject().GetComponent<EnemyCar>()) enemy->RecoverColliderState();
  _handedOver = true;  // the level goes on from here whatever becomes of the car
  // Captures nothing from the car, so the level still ends if the car is removed during this
  // second.
  TimeUtil::Instance().DelayCallback(1.0f, [] {
    ShakeCamera();
    QuaroGameLogicManager::Instance().BeforeLevelCompleted();
  });
}

void NewCarMax::OnDestroy() {
  // A show that passes no level has nothing to hand on, and one that has already done so must not
  // do it twice.
  if (!_passesLevel || _handedOver) return;
  _handedOver = true;
  // The board itself is going (the game is closing): nothing to pass, nothing gone wrong.
  if (!QuaroGameLogicManager::Instance().Game || gameObject().scene().IsClosing()) return;
  runtime::Log::Error("the new-maximum show's car was removed before its show ended; the level is passed now");
  // Goes through the timer instead of calling straight from OnDestroy, and captures nothing
  // because this component is going away.
  TimeUtil::Instance().DelayCallback(0.0f, [] {
    ShakeCamera();
    QuaroGameLogicManager::Instance().BeforeLevelCompleted();
  });
}

}  // namespace GameLogic
