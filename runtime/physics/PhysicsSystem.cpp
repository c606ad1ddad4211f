/*
 * Passes the fixed step and the counts on to the physics world it owns.
 */
#include "runtime/physics/PhysicsSystem.h"

#include "runtime/physics/detail/World.h"

namespace runtime {

PhysicsSystem::PhysicsSystem() : _world(std::make_unique<physics_detail::World>()) {}
// Defined here because unique_ptr needs the complete World type to delete it.
PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::OnFixedStep(Scene&, float dt) { _world->Step(dt); }

size_t PhysicsSystem::BodyCount() const { return _world->BodyCount(); }
size_t PhysicsSystem::ColliderCount() const { return _world->ColliderCount(); }
size_t PhysicsSystem::TouchingPairCount() const { return _world->TouchingPairCount(); }

}  // namespace runtime
