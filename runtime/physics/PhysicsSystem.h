#pragma once
// PhysicsSystem: the scene's physics world (Bullet behind a small interface). Each fixed step it
// takes in what game code changed, steps the world, writes bodies back to their nodes and sends
// the contact and trigger notifications found by comparing the touching pairs with the previous
// step's. Physics::EnsureSystem(scene) makes it once per scene.
#include <cstddef>
#include <memory>

#include "runtime/core/Scene.h"

namespace runtime {

namespace physics_detail {
class World;
}

class PhysicsSystem final : public SceneSystem {
public:
  PhysicsSystem();
  ~PhysicsSystem() override;

  void OnFixedStep(Scene& scene, float dt) override;

  // Counts, for tests and the benchmark.
  size_t BodyCount() const;
  size_t ColliderCount() const;
  size_t TouchingPairCount() const;

  physics_detail::World& world() { return *_world; }

private:
  std::unique_ptr<physics_detail::World> _world;
};

}  // namespace runtime
