#include "game/cars/CarRotateCoin.h"

#include "runtime/core/Core.h"
#include "runtime/physics/BoxCollider.h"

namespace GameLogic {

void CarRotateCoin::SetTarget(runtime::GameObject* go) {
  target = go;
  _hadTarget = go != nullptr;
  _boxCollider = go ? go->GetComponent<runtime::BoxCollider>() : nullptr;
}

void CarRotateCoin::Update() {
  if (!target) {
    // A coin that never had a car (a template being looked at) stays; one whose car went goes too.
    if (_hadTarget) runtime::Destroy(&gameObject());
    return;
  }
  if (!gameObject().activeInHierarchy() || speed <= 0) return;
  auto& t = transform();
  t.RotateAround(t.position(), {0, 1, 0}, speed * runtime::Time::deltaTime());
  if (runtime::BoxCollider* box = _boxCollider.Get()) {
    const auto b = box->bounds();
    const glm::vec3 c = b.center;
    t.SetPosition({c.x, box->size().y * target->transform().localScale().y + 1.0f, c.z});
  }
}

void CarRotateCoin::Reflect(runtime::Fields& f) {
  f("speed", speed);
  f("target", target);
}

}  // namespace GameLogic
