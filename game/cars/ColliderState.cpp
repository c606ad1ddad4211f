/*
 * Keeps collider trigger flags by instance id while a car must pass through things. Save and
 * recover have to alternate: a second save in between would record the true set by the first and
 * lose the original flags.
 */
#include "game/cars/ColliderState.h"

#include "game/cars/TransformUtil.h"
#include "runtime/core/Core.h"
#include "runtime/physics/Collider.h"

namespace GameLogic {

void ColliderState::SaveCollider() {
  auto colliders = Utils::TransformUtil::GetAllColliders(gameObject());
  if (!ColliderDic) ColliderDic.emplace();
  for (runtime::Collider* c : colliders) {
    (*ColliderDic)[c->InstanceId()] = c->isTrigger();
    c->SetTrigger(true);
  }
}

void ColliderState::RecoverCollider() {
  auto colliders = Utils::TransformUtil::GetAllColliders(gameObject());
  if (!ColliderDic) return;
  for (runtime::Collider* c : colliders) {
    auto it = ColliderDic->find(c->InstanceId());
    if (it == ColliderDic->end()) {
      runtime::Log::Error(" recover single Collider  error");
      continue;
    }
    c->SetTrigger(it->second);
  }
}

}  // namespace GameLogic
