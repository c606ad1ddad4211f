/*
 * Hangs particle effects under a car's tail node, plays one-shot effects on the board, and pushes
 * cars away from a point. The tail functions go through GetTailFlame, so a null car or one without
 * that child is skipped. The push takes its force, radius and lift from GameConfig, chosen by what
 * caused it, and leaves the falloff to the physics engine.
 */
#include "game/cars/CarUtil.h"

#include <algorithm>

#include "game/base/TimeUtil.h"
#include "game/board/Game.h"
#include "game/board/GameConfig.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/TransformUtil.h"
#include "game/platform/ResourceQuaroManager.h"
#include "runtime/core/Core.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/ParticleSystem.h"

namespace Utils {

namespace {
// Walks a copy of the child list, since detaching a child may alter the list itself. Each child is
// detached before it is destroyed, so the parent is empty on return whenever Destroy takes effect.
void ClearChildren(runtime::Transform& t) {
  for (runtime::Transform* c : std::vector<runtime::Transform*>(t.Children())) {
    c->SetParent(nullptr, false);
    runtime::Destroy(&c->gameObject());
  }
}
}  // namespace

runtime::Transform* CarUtil::GetTailFlame(runtime::GameObject* go) {
  if (!go) return nullptr;
  return go->transform().Find("tail_flame");
}

runtime::GameObject* CarUtil::AddCarEffect(runtime::GameObject* goHero, const std::string& effectPath,
                                           bool clearContainer) {
  runtime::Transform* tail = GetTailFlame(goHero);
  if (!tail) return nullptr;
  // Clearing comes before the new effect is made, so a path that yields no instance leaves the
  // tail empty and returns null.
  if (clearContainer) ClearChildren(*tail);
  tail->SetLocalEulerAngles({0, 180, 0});
  runtime::GameObject* effect = ResourceQuaroManager::Instance().InstanceGameObject(effectPath);
  if (!effect) return nullptr;
  std::string name = effectPath;
  // Find reads a slash as a step down the tree, so the name carries none:
  // "Prefab/Effects/CarSmoke" becomes "Prefab_Effects_CarSmoke".
  std::replace(name.begin(), name.end(), '/', '_');
  effect->SetName(name);
  effect->transform().SetParent(tail, false);
  TransformUtil::standardTrans(effect->transform());
  if (auto* ps = effect->GetComponent<runtime::ParticleSystem>()) ps->Play();
  return effect;
}

void CarUtil::ClearCarEffect(runtime::GameObject* goHero) {
  if (runtime::Transform* tail = GetTailFlame(goHero)) {
    if (tail->childCount() > 0) ClearChildren(*tail);
  }
}

void CarUtil::ShowCarEffect(const glm::vec3& pos, const std::string& effectPath) {
  auto& logic = GameLogic::QuaroGameLogicManager::Instance();
  runtime::GameObject* effect = ResourceQuaroManager::Instance().InstanceGameObject(effectPath);
  if (!effect) return;
  if (logic.Game && logic.Game->EffectContainer) effect->transform().SetParent(logic.Game->EffectContainer.Get(), false);
  // Placed after parenting and in world space, so the container's own position does not shift the
  // effect.
  effect->transform().SetPosition({pos.x, pos.y + 0.3f, pos.z});
  // An effect without a particle system on its root node still goes, after one second.
  float duration = 1.0f;
  if (auto* ps = effect->GetComponent<runtime::ParticleSystem>()) {
    duration = ps->duration;
    ps->Play();
  }
  // The callback holds a Ref, not a raw pointer: the effect may be destroyed before the delay
  // ends, and the Ref then tests false.
  runtime::Ref<runtime::GameObject> ref(effect);
  TimeUtil::Instance().DelayCallback(duration, [ref] {
    if (ref) runtime::Destroy(ref.Get());
  });
}

ForceUtil::Explosion ForceUtil::ExplosionOf(GameLogic::ExplosionForceType forceType) {
  const GameLogic::GameConfig* c = GameLogic::QuaroGameLogicManager::Instance().GameConfig.Get();
  static const GameLogic::GameConfig kDefaults;
  if (!c) c = &kDefaults;
  using T = GameLogic::ExplosionForceType;
  switch (forceType) {
    case T::powerUp: return {c->powerUpExplosionPower, c->powerUpExplosionRadius, c->powerUpLift};
    case T::levelBuilding:
      return {c->levelBuildingExplosionPower, c->levelBuildingExplosionRadius, c->levelBuildingUpLift};
    case T::kickAllCars: return {c->kickAllCarsExplosionPower, c->kickAllCarsExplosionRadius, c->kickAllCarsUpLift};
    case T::redCar: return {c->redCarsExplosionPower, c->redCarsExplosionRadius, c->redCarsUpLift};
    // A value outside the listed cases gets the merge numbers too.
    case T::merge:
    default: return {c->mergeExplosionPower, c->mergeExplosionRadius, c->mergeUpLift};
  }
}

void ForceUtil::AddExplosionForce(const glm::vec3& explosionPos, GameLogic::ExplosionForceType forceType) {
  const Explosion e = ExplosionOf(forceType);
  // Refs first: pushing never destroys, but the list is raw pointers of this moment.
  std::vector<runtime::Ref<runtime::Collider>> hits;
  for (runtime::Collider* c : runtime::Physics::OverlapSphere(explosionPos, e.radius)) hits.emplace_back(c);
  for (auto& hit : hits) {
    runtime::Collider* c = hit.Get();
    if (!c) continue;
    auto* rb = c->gameObject().GetComponent<runtime::Rigidbody>();
    if (!rb || !c->gameObject().GetComponent<GameLogic::EnemyCar>()) continue;
    // Set before the push because ForceMode::Force divides by mass: 1000 of force on 500
    // accelerates by 2, however heavy the car was. ResetToNormal later replaces the 500 if the car
    // has a saved mass.
    rb->SetMass(500);
    rb->AddExplosionForce(e.force, explosionPos, e.radius, e.upward, runtime::ForceMode::Force);
  }
}

}  // namespace Utils
