/*
 * Runs the player's car from finger control to its first contact. Input moves it sideways between
 * two limits, and the change to running restores its colliders and lets Update push it forward.
 * What follows depends on the type: a normal car becomes an enemy on leaving the start line's
 * trigger, while bomb and double cars are used up by the first thing they touch beyond that line.
 * The current state gates both the push and the hits, and a flag for each special type keeps its
 * effect to a single use.
 */
#include "game/cars/HeroCar.h"

#include <string>

#include "game/board/Game.h"
#include "game/board/GameConfig.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/cars/CarUtil.h"
#include "game/cars/ColliderState.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/GameGenerate.h"
#include "game/cars/MergeEnemyGenerate.h"
#include "game/platform/AudioQuaroManager.h"
#include "runtime/core/Core.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/Camera.h"
#include "runtime/tween/Tween.h"

namespace GameLogic {

namespace {
bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// Empties the whole hero container, not just the car that hit, and drops the shared pointer at
// once so that other code stops seeing a current hero.
void DestroyHeroes() {
  auto& logic = QuaroGameLogicManager::Instance();
  if (logic.Game && logic.Game->HeroContainer)
    for (runtime::Transform* c : std::vector<runtime::Transform*>(logic.Game->HeroContainer->Children()))
      runtime::Destroy(&c->gameObject());
  logic.HeroCar = nullptr;
}
}  // namespace

void HeroCar::SetCurState(HeroState state) {
  // Acts only on the change into running; setting running again neither restores the colliders nor
  // adds a second nitrogen effect.
  if (state != curState && state == HeroState::running) {
    RecoverCollider();
    if (carType == HeroCarType::normalCar) Utils::CarUtil::AddCarEffect(&gameObject(), Utils::CarUtil::kCarNitrogen, true);
  }
  curState = state;
}

void HeroCar::init(HeroCarType type) {
  rb = gameObject().GetComponent<runtime::Rigidbody>();
  carType = type;
}

void HeroCar::setLeftOrRightMostValue(float leftValue, float rightValue) {
  // Both limits move inwards by 0.1: -3 and 3 become -2.9 and 2.9, so a touch at x = 5 puts the
  // car at 2.9.
  leftMostValue = leftValue + _epsilonOffset;
  rightMostValue = rightValue - _epsilonOffset;
}

void HeroCar::OnTouchX(float x) {
  float target = x;
  if (x <= leftMostValue)
    target = leftMostValue;
  else if (x >= rightMostValue)
    target = rightMostValue;
  glm::vec3 p = transform().position();
  p.x = target;
  transform().SetPosition(p);
}

void HeroCar::SaveColliderState() {
  if (auto* s = gameObject().GetComponent<ColliderState>()) s->SaveCollider();
}

void HeroCar::RecoverCollider() {
  if (auto* s = gameObject().GetComponent<ColliderState>()) s->RecoverCollider();
}

void HeroCar::Update() {
  // rb is set by init(), so a car that was never initialised gets no push even when running.
  if (curState != HeroState::running || !rb) return;
  const auto& logic = QuaroGameLogicManager::Instance();
  if (!logic.GameConfig) return;
  // Added every frame, not every physics step, as the tuning values expect.
  rb->AddForce(glm::vec3(0, 0, 1) * logic.GameConfig->heroCarSpeed,
               static_cast<runtime::ForceMode>(logic.GameConfig->heroForceMode));
}

void HeroCar::OnTriggerEnter(runtime::Collider& other) { OnHitSomething(other.gameObject()); }

void HeroCar::OnTriggerExit(runtime::Collider& other) {
  // The name must match exactly here, while OnHitSomething accepts any name containing
  // collider_block_front. Other car types crossing the line stay heroes.
  if (other.gameObject().name() != ColliderName || carType != HeroCarType::normalCar) return;
  auto& logic = QuaroGameLogicManager::Instance();
  if (logic.GameGenerate) logic.GameGenerate->HeroToEnemy(gameObject(), CarNumber);
}

namespace {
// The car on the street that was hit: the node itself, or the car whose body part it is.
EnemyCar* StreetCarOf(runtime::GameObject& hit) {
  // Looks at most one level up, and only from a node whose name contains car_body; walls and other
  // scenery give null.
  if (auto* car = hit.GetComponent<EnemyCar>()) return car;
  runtime::Transform* parent = hit.transform().parent();
  return parent && Contains(hit.name(), "car_body") ? parent->gameObject().GetComponent<EnemyCar>() : nullptr;
}
}  // namespace

void HeroCar::OnHitSomething(runtime::GameObject& other) {
  if (curState != HeroState::running) return;
  auto& logic = QuaroGameLogicManager::Instance();
  const std::string& name = other.name();
  if (carType == HeroCarType::doubleCar && !isDoubleCarTriggered) {
    runtime::Log::Dev(" double bar ============================================== 2 " + name);
    // Touching the start line must not use the car up, so this returns before the flag is set and
    // the next contact still counts.
    if (Contains(name, "collider_block_front")) return;
    isDoubleCarTriggered = true;
    EnemyCar* car = StreetCarOf(other);
    // The last argument tells SpawnCar that this is a double car, which an ordinary merge then
    // leaves for DestroyHeroes below to remove. If no street car was hit, the double car is still
    // spent.
    if (car && logic.GameGenerate && logic.GameGenerate->MergedEnemyGenerate)
      logic.GameGenerate->MergedEnemyGenerate->SpawnCar(car, &gameObject(), false, true);
    DestroyHeroes();
  } else if (carType == HeroCarType::bombCar && !isBombCarTriggered) {
    runtime::Log::Dev(" bom bar ============================================== 2 " + name);
    // Taken by value up front, because the explosion and the crash effect use it, the latter after
    // DestroyHeroes.
    const glm::vec3 p = transform().position();
    if (Contains(name, "collider_block_front")) return;
    isBombCarTriggered = true;
    // The car that was hit is removed outright; the explosion goes off even when the bomb hit
    // something that is not a car.
    if (EnemyCar* car = StreetCarOf(other)) logic.destroySingleEnemy(&car->gameObject(), false);
    Utils::ForceUtil::AddExplosionForce(p, ExplosionForceType::powerUp);
    DestroyHeroes();
    ShakeCamera();
    AudioQuaroManager::Instance().PlayAudio("BigBomb");
    Utils::CarUtil::ShowCarEffect(p, Utils::CarUtil::kCarCrash);
  }
}

void HeroCar::ShakeCamera() {
  auto& logic = QuaroGameLogicManager::Instance();
  if (logic.Game && logic.Game->GameCamera)
    runtime::Tweens::ShakePosition(logic.Game->GameCamera->transform(), 0.5f, 3.0f, 10, 90, true);
}

}  // namespace GameLogic
