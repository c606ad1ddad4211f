/*
 * Does the geometry of rotated boxes and ties a collider's life to the physics world of its scene.
 * OnEnable finds or makes the physics system and registers the collider; after that, Changed
 * reports edits to that world, and OnDisable, OnDestroy or the destructor takes the collider out.
 * Single-collider queries work on worldBox, computed afresh from the node, so they need no physics
 * step first.
 */
#include "runtime/physics/Collider.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/detail/World.h"

namespace runtime {

Bounds OrientedBox::bounds() const {
  // glm matrices are indexed column first, so m[0][i] is how far the box's x axis reaches along
  // world axis i. Absolute values add up the farthest corner: half sizes (2, 1, 1) turned 90
  // degrees about z give (1, 2, 1).
  glm::mat3 m = glm::mat3_cast(rotation);
  glm::vec3 e;
  for (int i = 0; i < 3; ++i)
    e[i] = std::abs(m[0][i]) * halfExtents.x + std::abs(m[1][i]) * halfExtents.y +
           std::abs(m[2][i]) * halfExtents.z;
  Bounds b;
  b.center = center;
  b.extents = e;
  return b;
}

glm::vec3 OrientedBox::ClosestPoint(const glm::vec3& point) const {
  // For a unit quaternion the conjugate is the inverse, so this moves the point into the box's own
  // axes, where a plain clamp finds the nearest point.
  glm::vec3 local = glm::conjugate(rotation) * (point - center);
  local = glm::clamp(local, -halfExtents, halfExtents);
  return center + rotation * local;
}

// Slab test in the box's own axes: the ray is inside the box while it is between all three pairs
// of faces, from the latest entry to the earliest exit. With half size 1, a ray from (0, 0, -5)
// along +z enters at 4 and leaves at 6, so distance is 4 and the normal (0, 0, -1). The outputs
// are written only on a hit.
bool OrientedBox::Raycast(const Ray& ray, float maxDistance, float& distance, glm::vec3& normal) const {
  glm::quat inv = glm::conjugate(rotation);
  glm::vec3 o = inv * (ray.origin - center);
  glm::vec3 d = inv * ray.direction;
  float enter = -std::numeric_limits<float>::infinity();
  float leave = std::numeric_limits<float>::infinity();
  int axis = -1;
  float sign = 0;
  for (int i = 0; i < 3; ++i) {
    // A ray parallel to these faces would divide by nearly zero. It either runs outside the pair
    // and misses, or leaves the interval as it is.
    if (std::abs(d[i]) < 1e-12f) {
      if (o[i] < -halfExtents[i] || o[i] > halfExtents[i]) return false;
      continue;
    }
    float t1 = (-halfExtents[i] - o[i]) / d[i];
    float t2 = (halfExtents[i] - o[i]) / d[i];
    float s = -1;  // entering through the face on the negative side
    if (t1 > t2) {
      std::swap(t1, t2);
      s = 1;
    }
    if (t1 > enter) {
      enter = t1;
      axis = i;
      sign = s;
    }
    leave = std::min(leave, t2);
    if (enter > leave) return false;
  }
  // A ray that starts inside the box does not hit it (a camera inside a trigger sees past it).
  if (axis < 0 || enter < 0 || enter > maxDistance) return false;
  glm::vec3 n(0.0f);
  n[axis] = sign;
  distance = enter;
  normal = rotation * n;
  return true;
}

// Covers a collider destroyed while it still has a record, so the world keeps no pointer to it.
// The false asks for no exit notifications.
Collider::~Collider() {
  if (_rec && _system) _system->world().RemoveCollider(*this, false);
}

void Collider::SetTrigger(bool on) {
  if (_isTrigger == on) return;
  _isTrigger = on;
  Changed();
}

// Before the first OnEnable there is no system, and an edit just changes the fields.
void Collider::Changed() {
  if (_system) _system->world().ColliderChanged(*this);
}

Rigidbody* Collider::attachedRigidbody() const {
  // A disabled body is passed over and the search goes on upwards, so switching a body off can
  // hand its colliders to one higher up.
  for (Transform* n = &transform(); n; n = n->parent())
    if (Rigidbody* rb = n->gameObject().GetComponent<Rigidbody>(); rb && rb->isActiveAndEnabled())
      return rb;
  return nullptr;
}

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
  float len = glm::length(ray.direction);
  // Written as a negated comparison so that a NaN length fails as well as a zero one.
  if (!(len > 1e-12f) || !std::isfinite(len)) return false;
  Ray unit(ray.origin, ray.direction);
  float d;
  glm::vec3 n;
  // The cap turns an endless ray into a finite one. The layer and the trigger flag are not looked
  // at here.
  if (!worldBox().Raycast(unit, std::min(maxDistance, Physics::kMaxRayDistance), d, n)) return false;
  hit.distance = d;
  hit.point = unit.GetPoint(d);
  hit.normal = n;
  hit.collider = const_cast<Collider*>(this);
  return true;
}

void Collider::Reflect(Fields& f) {
  bool trigger = _isTrigger;
  f("isTrigger", trigger);
  if (f.IsReading() && trigger != _isTrigger) SetTrigger(trigger);
}

void Collider::OnEnable() {
  // The system must be stored before AddCollider, and later edits and removal go through this same
  // pointer.
  _system = &Physics::EnsureSystem(gameObject().scene());
  _system->world().AddCollider(*this);
}

void Collider::OnDisable() {
  // A closing scene sends no exits: the other side may already be half gone.
  if (_system) _system->world().RemoveCollider(*this, !gameObject().scene().IsClosing());
}

void Collider::OnDestroy() {
  // A closing scene sends no exits: the other side may already be half gone.
  if (_system) _system->world().RemoveCollider(*this, !gameObject().scene().IsClosing());
}

}  // namespace runtime
