#pragma once
// What a contact notification and a ray cast hand to game code. References are Refs: a handler
// that keeps a Collision past the call finds null where an object has gone, never a dangling one.
#include <vector>

#include <glm/vec3.hpp>

#include "runtime/core/Ref.h"

namespace runtime {

class Collider;
class Rigidbody;
class GameObject;
class Transform;

struct ContactPoint {
  glm::vec3 point{0.0f};
  // Points from the other collider towards this one (out of the other's surface).
  glm::vec3 normal{0.0f};
  // Negative while the two shapes overlap.
  float separation = 0;
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

// One side's view of a contact between two bodies (or a body and a static collider).
struct Collision {
  // The other side's collider that touches (the first by creation when several of its colliders
  // touch) and its rigid body (null for a static collider).
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;
  // Empty in exit notifications.
  std::vector<ContactPoint> contacts;
  // This side's velocity minus the other side's, as they were just before the step that found
  // the contact.
  glm::vec3 relativeVelocity{0.0f};

  // The node of the other side's rigid body, or of its collider when it has none.
  GameObject* gameObject() const;
  Transform* transform() const;
};

struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0;
  Ref<Collider> collider;

  // The body the hit collider moves with (null for a static collider).
  Rigidbody* rigidbody() const;
  // The node of that body, or of the collider when it has none.
  Transform* transform() const;
};

}  // namespace runtime
