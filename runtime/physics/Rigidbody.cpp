/*
 * Holds a body's settings and motion requests and passes them to the scene's physics world, which
 * the body joins in OnEnable. Setters check a value, store it and report through Changed.
 * Velocities go straight to the Bullet body while the body has a record, and into stored fields
 * otherwise. Forces are not applied here: they are summed in _pending and the world is told that
 * some are owed. Off-centre pushes and explosions are built from those same two sums, force and
 * torque.
 */
#include "runtime/physics/Rigidbody.h"

#include <cmath>
#include <limits>
#include <string>

#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/detail/World.h"

namespace runtime {
namespace {

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const glm::vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

}  // namespace

// Codes 3 and 4 are not modes, so they take the default branch like other unknown numbers: an
// error line and a continuous force.
ForceMode ForceModeFromCode(int32_t code) {
  switch (code) {
    case 0: return ForceMode::Force;
    case 1: return ForceMode::Impulse;
    case 2: return ForceMode::VelocityChange;
    case 5: return ForceMode::Acceleration;
    default:
      Log::Error("physics: unknown force mode " + std::to_string(code) + "; using a continuous force");
      return ForceMode::Force;
  }
}

// A record still present here means the body never left the world; false asks for removal without
// exit notifications.
Rigidbody::~Rigidbody() {
  if (_rec && _system) _system->world().RemoveBody(*this, false);
}

// Before the first OnEnable there is no system, so a setter only stores its value.
void Rigidbody::Changed() {
  if (_system) _system->world().BodyChanged(*this);
}

bool Rigidbody::CheckVector(const glm::vec3& v, const char* what) const {
  if (Finite(v)) return true;
  Log::Error("physics: body '" + gameObject().name() + "': " + what + " is not a number; ignored");
  return false;
}

void Rigidbody::SetMass(float mass) {
  // Written as !(mass > 0) so that NaN fails as well; the Finite test then stops infinity.
  if (!(mass > 0) || !Finite(mass)) {
    Log::Error("physics: body '" + gameObject().name() + "': mass " + std::to_string(mass) +
               " must be above zero; it stays " + std::to_string(_mass));
    return;
  }
  if (mass == _mass) return;
  _mass = mass;
  Changed();
}

void Rigidbody::SetDrag(float drag) {
  if (!(drag >= 0) || !Finite(drag)) {
    Log::Error("physics: body '" + gameObject().name() + "': drag " + std::to_string(drag) +
               " must be zero or more; it stays " + std::to_string(_drag));
    return;
  }
  _drag = drag;
  Changed();
}

void Rigidbody::SetAngularDrag(float drag) {
  if (!(drag >= 0) || !Finite(drag)) {
    Log::Error("physics: body '" + gameObject().name() + "': angular drag " + std::to_string(drag) +
               " must be zero or more; it stays " + std::to_string(_angularDrag));
    return;
  }
  _angularDrag = drag;
  Changed();
}

void Rigidbody::SetUseGravity(bool on) {
  if (on == _useGravity) return;
  _useGravity = on;
  Changed();
}

void Rigidbody::SetKinematic(bool on) {
  if (on == _isKinematic) return;
  _isKinematic = on;
  Changed();
}

void Rigidbody::SetConstraints(RigidbodyConstraints c) {
  // Bits outside FreezeAll are dropped, so a stray bit in content never reaches the stored
  // constraints.
  _constraints = c & RigidbodyConstraints::FreezeAll;
  Changed();
}

void Rigidbody::SetFreezeRotation(bool on) {
  // Only the rotation bits change; frozen position axes stay frozen either way.
  SetConstraints(on ? _constraints | RigidbodyConstraints::FreezeRotation
                    : _constraints & ~RigidbodyConstraints::FreezeRotation);
}

glm::vec3 Rigidbody::velocity() const {
  return _rec ? physics_detail::ToGlm(_rec->body->getLinearVelocity()) : _velocity;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
  if (!CheckVector(v, "velocity")) return;
  if (_rec) {
    _rec->body->setLinearVelocity(physics_detail::ToBt(v));
    // Setting zero does not wake a sleeping body, since it would have nothing to do.
    if (v != glm::vec3(0)) _rec->body->activate(true);
  } else {
    _velocity = v;
  }
}

glm::vec3 Rigidbody::angularVelocity() const {
  return _rec ? physics_detail::ToGlm(_rec->body->getAngularVelocity()) : _angularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
  if (!CheckVector(w, "angular velocity")) return;
  if (_rec) {
    _rec->body->setAngularVelocity(physics_detail::ToBt(w));
    if (w != glm::vec3(0)) _rec->body->activate(true);
  } else {
    _angularVelocity = w;
  }
}

glm::vec3 Rigidbody::position() const { return transform().position(); }
glm::quat Rigidbody::rotation() const { return transform().rotation(); }

glm::vec3 Rigidbody::worldCenterOfMass() const {
  // The offset is kept in the body's own axes, hence the rotation below. Without a record it is
  // zero and the node's position stands in.
  glm::vec3 com = _rec ? _rec->com : glm::vec3(0.0f);
  return transform().position() + transform().rotation() * com;
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
  if (!CheckVector(force, "force")) return;
  // Each mode has its own sum, so calls add up: two forces of 10 along x leave 20 owed.
  switch (mode) {
    case ForceMode::Force: _pending.force += force; break;
    case ForceMode::Acceleration: _pending.acceleration += force; break;
    case ForceMode::Impulse: _pending.impulse += force; break;
    case ForceMode::VelocityChange: _pending.velocityChange += force; break;
    default: _pending.force += force; break;
  }
  _pending.any = true;
  if (_system) _system->world().BodyForcesPending(*this);
}

void Rigidbody::AddRelativeForce(const glm::vec3& force, ForceMode mode) {
  // The direction is turned with the rotation at the time of the call; turning the body later does
  // not change what is owed.
  AddForce(rotation() * force, mode);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
  if (!CheckVector(torque, "torque")) return;
  switch (mode) {
    case ForceMode::Force: _pending.torque += torque; break;
    case ForceMode::Acceleration: _pending.angularAcceleration += torque; break;
    case ForceMode::Impulse: _pending.angularImpulse += torque; break;
    case ForceMode::VelocityChange: _pending.angularVelocityChange += torque; break;
    default: _pending.torque += torque; break;
  }
  _pending.any = true;
  if (_system) _system->world().BodyForcesPending(*this);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode) {
  // Both vectors are checked before either sum changes, so a bad position cannot leave a push
  // without its turn.
  if (!CheckVector(force, "force") || !CheckVector(position, "force position")) return;
  AddForce(force, mode);
  // Torque is arm cross force: an arm of (1, 0, 0) and a force of (0, 10, 0) give (0, 0, 10).
  AddTorque(glm::cross(position - worldCenterOfMass(), force), mode);
}

glm::vec3 Rigidbody::ClosestPointOnBody(const glm::vec3& point) const {
  glm::vec3 best = position();
  float bestD = std::numeric_limits<float>::infinity();
  bool haveSolid = false;
  for (Collider* c : gameObject().GetComponentsInChildren<Collider>()) {
    // A collider below this node may belong to another Rigidbody further down, and is then not
    // ours.
    if (!c->isActiveAndEnabled() || c->attachedRigidbody() != this) continue;
    // Solid shapes decide; triggers only when the body has nothing else.
    if (c->isTrigger() && haveSolid) continue;
    // The first solid resets the best distance, so a trigger met earlier loses even when nearer: a
    // trigger at squared distance 1 gives way to a solid at 9.
    if (!c->isTrigger() && !haveSolid) {
      haveSolid = true;
      bestD = std::numeric_limits<float>::infinity();
    }
    glm::vec3 p = c->ClosestPoint(point);
    float d = glm::dot(p - point, p - point);
    if (d < bestD) {
      bestD = d;
      best = p;
    }
  }
  return best;
}

void Rigidbody::AddExplosionForce(float force, const glm::vec3& centre, float radius,
                                  float upwardsModifier, ForceMode mode) {
  if (!Finite(force) || !Finite(radius) || !Finite(upwardsModifier) ||
      !CheckVector(centre, "explosion centre")) {
    Log::Error("physics: body '" + gameObject().name() + "': explosion values are not numbers; ignored");
    return;
  }
  glm::vec3 nearest = ClosestPointOnBody(centre);
  float distance = glm::length(nearest - centre);
  if (radius > 0 && distance > radius) return;
  // With radius 10 and distance 4 the share is 0.6, so a force of 500 pushes with 300. A radius of
  // zero or below gives the full force.
  float falloff = radius > 0 ? 1.0f - distance / radius : 1.0f;
  glm::vec3 from = centre - glm::vec3(0.0f, upwardsModifier, 0.0f);
  glm::vec3 dir = nearest - from;
  // When the nearest point coincides with the lowered centre there is no direction to normalize,
  // so the mass centre is tried, then straight up.
  if (glm::length(dir) < 1e-6f) dir = worldCenterOfMass() - from;
  dir = glm::length(dir) < 1e-6f ? glm::vec3(0, 1, 0) : glm::normalize(dir);
  AddForceAtPosition(dir * (force * falloff), nearest, mode);
}

bool Rigidbody::IsSleeping() const { return _rec && !_rec->body->isActive(); }

void Rigidbody::Sleep() {
  if (!_rec) return;
  // Speeds are cleared first so that the body does not resume its old motion when it wakes.
  _rec->body->setLinearVelocity(btVector3(0, 0, 0));
  _rec->body->setAngularVelocity(btVector3(0, 0, 0));
  _rec->body->forceActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
  if (_rec) _rec->body->activate(true);
}

void Rigidbody::Reflect(Fields& f) {
  // Fields are read into copies so that content passes through the same checks as game code; a
  // rejected value leaves the old one in place.
  float mass = _mass, drag = _drag, angularDrag = _angularDrag;
  bool useGravity = _useGravity, kinematic = _isKinematic;
  int32_t constraints = static_cast<int32_t>(_constraints);
  f("mass", mass);
  f("drag", drag);
  f("angularDrag", angularDrag);
  f("useGravity", useGravity);
  f("isKinematic", kinematic);
  f("constraints", constraints);
  // Taken from the constraints just read, so an absent "freezeRotation" changes nothing. When it
  // is present and differs it wins: constraints 0 with freezeRotation true ends with all three
  // rotation bits set.
  bool freeze = HasAll(static_cast<RigidbodyConstraints>(constraints), RigidbodyConstraints::FreezeRotation);
  bool freezeBefore = freeze;
  f("freezeRotation", freeze);
  if (!f.IsReading()) return;
  if (mass != _mass) SetMass(mass);
  if (drag != _drag) SetDrag(drag);
  if (angularDrag != _angularDrag) SetAngularDrag(angularDrag);
  SetUseGravity(useGravity);
  SetKinematic(kinematic);
  auto c = static_cast<RigidbodyConstraints>(constraints);
  if (freeze != freezeBefore)
    c = freeze ? c | RigidbodyConstraints::FreezeRotation : c & ~RigidbodyConstraints::FreezeRotation;
  SetConstraints(c);
}

void Rigidbody::OnEnable() {
  _system = &Physics::EnsureSystem(gameObject().scene());
  _system->world().AddBody(*this);
}

void Rigidbody::OnDisable() {
  // A closing scene sends no exits: the other side may already be half gone.
  if (_system) _system->world().RemoveBody(*this, !gameObject().scene().IsClosing());
}

void Rigidbody::OnDestroy() {
  // A closing scene sends no exits: the other side may already be half gone.
  if (_system) _system->world().RemoveBody(*this, !gameObject().scene().IsClosing());
}

}  // namespace runtime
