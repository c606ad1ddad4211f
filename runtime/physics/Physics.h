#pragma once
// Physics: queries against the current scene's world and the process-wide settings (gravity and
// the layer collision matrix, which content sets through PhysicsSettings).
//
// Queries see the world as it is now: placements and shapes changed by game code since the last
// step are taken in before the query runs.
#include <cstdint>
#include <limits>
#include <vector>

#include <glm/vec3.hpp>

#include "runtime/core/Ray.h"
#include "runtime/physics/Collision.h"
#include "runtime/physics/ForceMode.h"

namespace runtime {

class Collider;
class PhysicsSystem;
class Scene;

class Physics {
public:
  static constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // The longest ray a cast follows (an endless ray is cut here).
  static constexpr float kMaxRayDistance = 100000.0f;

  // The nearest collider the ray meets within maxDistance on the layers of `layerMask`. Triggers
  // are hit unless `triggers` says Ignore. False (hit untouched) when nothing is hit.
  static bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                      uint32_t layerMask = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide);
  static bool Raycast(const Ray& ray, float maxDistance = kInfinity, uint32_t layerMask = kAllLayers,
                      QueryTriggers triggers = QueryTriggers::Collide);
  // Every hit along the ray, nearest first.
  static std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                            uint32_t layerMask = kAllLayers,
                                            QueryTriggers triggers = QueryTriggers::Collide);
  // Every collider overlapping the sphere, each once, in creation order. Raw pointers: use them
  // within the call.
  static std::vector<Collider*> OverlapSphere(const glm::vec3& centre, float radius,
                                              uint32_t layerMask = kAllLayers,
                                              bool includeTriggers = true);

  // Gravity of every body that uses it; (0, -9.81, 0) unless settings say otherwise.
  static glm::vec3 gravity();
  static void SetGravity(const glm::vec3& g);

  // The layer collision matrix: layers that ignore each other neither collide nor report
  // triggers. Every pair interacts until told otherwise.
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);
  // The mask of layers that `layer` interacts with.
  static uint32_t CollisionMask(int layer);
  // Back to the defaults (every layer pair interacts, standard gravity).
  static void ResetSettings();

  // The scene's physics system, made on first use (colliders and bodies call it themselves).
  static PhysicsSystem& EnsureSystem(Scene& scene);
};

}  // namespace runtime
