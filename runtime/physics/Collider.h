#pragma once
// Collider: the base of every shape that takes part in physics. A collider belongs to the nearest
// Rigidbody on its node or above it and moves with that body; with no body above it is static.
// A trigger never pushes anything: it only reports OnTriggerEnter/OnTriggerExit.
//
// Changes (the node's placement, scale or layer, the shape's size, the trigger flag) take effect
// at the next physics step; queries (Physics::Raycast, OverlapSphere) see them at once. A disabled
// collider, or one on an inactive node, is out of the world; its touching pairs end with exits.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "runtime/core/Component.h"
#include "runtime/core/Ray.h"
#include "runtime/physics/Bounds.h"
#include "runtime/physics/Collision.h"

namespace runtime {

class Rigidbody;
class PhysicsSystem;
namespace physics_detail {
struct ColliderRec;
class World;
}  // namespace physics_detail

// A box in world space: centre, rotation and half size.
struct OrientedBox {
  glm::vec3 center{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 halfExtents{0.5f};

  Bounds bounds() const;
  glm::vec3 ClosestPoint(const glm::vec3& point) const;
  // Entry distance along a unit-direction ray within maxDistance (a ray starting inside hits at 0).
  bool Raycast(const Ray& ray, float maxDistance, float& distance, glm::vec3& normal) const;
};

class Collider : public Component {
public:
  ~Collider() override;

  bool isTrigger() const { return _isTrigger; }
  void SetTrigger(bool on);

  // The body this collider moves with: the nearest active Rigidbody on its node or above it.
  Rigidbody* attachedRigidbody() const;

  // World-space shape, from the node's current placement.
  virtual OrientedBox worldBox() const = 0;
  // Local-space shape (centre and half size before the node's scale), as physics builds it.
  virtual OrientedBox localBox() const = 0;

  // The world axis-aligned box around the shape.
  Bounds bounds() const { return worldBox().bounds(); }
  // The point of the shape nearest to `point` (the point itself when it is inside).
  glm::vec3 ClosestPoint(const glm::vec3& point) const { return worldBox().ClosestPoint(point); }
  // A ray against this collider alone.
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

protected:
  // Shape or flags changed: physics rebuilds this collider at the next step.
  void Changed();

private:
  friend class physics_detail::World;
  bool _isTrigger = false;
  physics_detail::ColliderRec* _rec = nullptr;
  PhysicsSystem* _system = nullptr;
};

}  // namespace runtime
