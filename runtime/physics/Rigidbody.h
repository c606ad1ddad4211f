#pragma once
// Rigidbody: makes its node a simulated body. Every collider on the node and below it (down to
// the next Rigidbody) is part of it; physics writes the body's placement back to the node after
// each step, and a placement set by game code moves the body at the next step.
// Content fields: "mass", "drag", "angularDrag", "useGravity", "isKinematic", "constraints"
// (RigidbodyConstraints bits) and "freezeRotation" (all three rotation bits at once).
//
// The body's solid boxes collide as the layer of the body's node (the layer matrix is judged per
// body); its triggers, and queries, use each collider's own node layer.
//
// Forces added between steps act in the next step: Force and Acceleration for that one step,
// Impulse and VelocityChange at once when it begins. A force wakes a sleeping body.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "runtime/core/Component.h"
#include "runtime/physics/ForceMode.h"

namespace runtime {

class PhysicsSystem;
namespace physics_detail {
struct BodyRec;
class World;
}  // namespace physics_detail

class Rigidbody final : public Component {
public:
  ~Rigidbody() override;

  float mass() const { return _mass; }
  // Zero, negative or non-finite: one error line, the mass stays as it was.
  void SetMass(float mass);
  // Linear and angular drag: the share of speed lost per second (0: none).
  float drag() const { return _drag; }
  void SetDrag(float drag);
  float angularDrag() const { return _angularDrag; }
  void SetAngularDrag(float drag);

  bool useGravity() const { return _useGravity; }
  void SetUseGravity(bool on);
  // A kinematic body is moved only by game code (its node's placement); it pushes simulated
  // bodies and is not pushed. Switching back to simulated starts it at rest.
  bool isKinematic() const { return _isKinematic; }
  void SetKinematic(bool on);

  RigidbodyConstraints constraints() const { return _constraints; }
  void SetConstraints(RigidbodyConstraints c);
  bool freezeRotation() const { return HasAll(_constraints, RigidbodyConstraints::FreezeRotation); }
  void SetFreezeRotation(bool on);

  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  // Radians per second about each world axis.
  glm::vec3 angularVelocity() const;
  void SetAngularVelocity(const glm::vec3& w);

  // The body's place as physics sees it (the node's world placement).
  glm::vec3 position() const;
  glm::quat rotation() const;
  // The mass centre in world space (the volume centre of the body's solid colliders).
  glm::vec3 worldCenterOfMass() const;

  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  // A force given in the body's own axes.
  void AddRelativeForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  // A force at a world point: pushes and turns.
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position,
                          ForceMode mode = ForceMode::Force);
  // An explosion at `centre`: full strength at the centre, falling linearly to nothing at
  // `radius` (radius 0: full strength everywhere), measured to the body's nearest point. The push
  // runs from the centre lowered by `upwardsModifier` to that point, and acts at that point. A
  // body whose nearest point lies beyond the radius is not touched.
  void AddExplosionForce(float force, const glm::vec3& centre, float radius,
                         float upwardsModifier = 0.0f, ForceMode mode = ForceMode::Force);
  // The point of the body's colliders nearest to `point` (its position when it has none).
  glm::vec3 ClosestPointOnBody(const glm::vec3& point) const;

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

private:
  friend class physics_detail::World;
  void Changed();
  bool CheckVector(const glm::vec3& v, const char* what) const;

  float _mass = 1.0f;
  float _drag = 0.0f;
  float _angularDrag = 0.05f;
  bool _useGravity = true;
  bool _isKinematic = false;
  RigidbodyConstraints _constraints = RigidbodyConstraints::None;
  // Velocities while the body is not in the world (set before its first step).
  glm::vec3 _velocity{0.0f};
  glm::vec3 _angularVelocity{0.0f};

  // Owed to the next step.
  struct Pending {
    glm::vec3 force{0.0f}, acceleration{0.0f}, impulse{0.0f}, velocityChange{0.0f};
    glm::vec3 torque{0.0f}, angularAcceleration{0.0f}, angularImpulse{0.0f},
        angularVelocityChange{0.0f};
    bool any = false;
  } _pending;
  bool _sleepRequested = false;

  physics_detail::BodyRec* _rec = nullptr;
  PhysicsSystem* _system = nullptr;
};

}  // namespace runtime
