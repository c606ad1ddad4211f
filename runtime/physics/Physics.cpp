/*
 * Answers physics queries for the current scene and owns the process-wide gravity and layer
 * matrix. A query checks its input where needed, finds the current scene's world and passes the
 * work on; with no scene or no physics system it finds nothing. Settings live outside any scene,
 * so they carry over from one to the next until ResetSettings. Each accepted change raises their
 * version, which lets code that remembers a version notice the difference.
 */
#include "runtime/physics/Physics.h"

#include <cmath>
#include <string>

#include "runtime/core/GameObject.h"
#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/PhysicsSystem.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/detail/Settings.h"
#include "runtime/physics/detail/World.h"

namespace runtime {

namespace physics_detail {
// Built on first use, so it is ready even when called during static initialisation. All bits set
// means that every layer interacts with every other.
GlobalSettings& Settings() {
  static GlobalSettings settings = [] {
    GlobalSettings s;
    s.interacts.fill(0xFFFFFFFFu);
    return s;
  }();
  return settings;
}
}  // namespace physics_detail

namespace {
// Looks the system up without creating it, so a query leaves the scene as it was.
physics_detail::World* CurrentWorld() {
  Scene* scene = Scene::CurrentOrNull();
  PhysicsSystem* system = scene ? scene->GetSystem<PhysicsSystem>() : nullptr;
  return system ? &system->world() : nullptr;
}

// Layers serve as array indexes and shift counts into 32-bit masks, so a value outside 0-31 must
// be stopped before either use.
bool ValidLayer(int layer) {
  if (layer >= 0 && layer < 32) return true;
  Log::Error("physics: layer " + std::to_string(layer) + " is out of range (0-31)");
  return false;
}
}  // namespace

// The body comes first because one body may carry colliders on several child nodes. If the body
// has gone, the collider's node is used, and null means both are gone.
GameObject* Collision::gameObject() const {
  if (Rigidbody* rb = rigidbody.Get()) return &rb->gameObject();
  if (Collider* c = collider.Get()) return &c->gameObject();
  return nullptr;
}

Transform* Collision::transform() const {
  GameObject* go = gameObject();
  return go ? &go->transform() : nullptr;
}

// Looked up when called, not when the ray hit, so a later change of parent or a disabled body
// changes the answer.
Rigidbody* RaycastHit::rigidbody() const {
  Collider* c = collider.Get();
  return c ? c->attachedRigidbody() : nullptr;
}

Transform* RaycastHit::transform() const {
  if (Rigidbody* rb = rigidbody()) return &rb->transform();
  if (Collider* c = collider.Get()) return &c->transform();
  return nullptr;
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask,
                      QueryTriggers triggers) {
  physics_detail::World* world = CurrentWorld();
  // The last two arguments choose the kind of answer: a single hit here, a list in RaycastAll.
  return world && world->Raycast(ray, maxDistance, layerMask, triggers == QueryTriggers::Collide, &hit, nullptr);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
  RaycastHit hit;
  return Raycast(ray, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask,
                                            QueryTriggers triggers) {
  std::vector<RaycastHit> hits;
  if (physics_detail::World* world = CurrentWorld())
    world->Raycast(ray, maxDistance, layerMask, triggers == QueryTriggers::Collide, nullptr, &hits);
  return hits;
}

std::vector<Collider*> Physics::OverlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask,
                                              bool includeTriggers) {
  // A NaN radius would slip past the `radius < 0` test, hence the finite check. A radius of zero
  // is allowed and tests a point.
  if (!std::isfinite(radius) || radius < 0 || !std::isfinite(centre.x) || !std::isfinite(centre.y) ||
      !std::isfinite(centre.z)) {
    Log::Error("physics: OverlapSphere needs a finite centre and a radius of zero or more");
    return {};
  }
  physics_detail::World* world = CurrentWorld();
  return world ? world->OverlapSphere(centre, radius, layerMask, includeTriggers) : std::vector<Collider*>{};
}

glm::vec3 Physics::gravity() { return physics_detail::Settings().gravity; }

void Physics::SetGravity(const glm::vec3& g) {
  if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z)) {
    Log::Error("physics: gravity must be a finite vector; it stays as it was");
    return;
  }
  // A rejected vector returns before this, so the version does not move for it.
  auto& s = physics_detail::Settings();
  s.gravity = g;
  ++s.version;
}

// The matrix is kept symmetric by changing both rows: ignoring 3 and 8 clears bit 8 of row 3 and
// bit 3 of row 8. Changing one alone would make the answer depend on the order of the layers.
// Passing the same layer twice is valid and stops that layer from meeting itself.
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (!ValidLayer(a) || !ValidLayer(b)) return;
  auto& s = physics_detail::Settings();
  auto ua = static_cast<size_t>(a), ub = static_cast<size_t>(b);
  if (ignore) {
    s.interacts[ua] &= ~(1u << b);
    s.interacts[ub] &= ~(1u << a);
  } else {
    s.interacts[ua] |= 1u << b;
    s.interacts[ub] |= 1u << a;
  }
  ++s.version;
}

// A bad layer logs and reads as not ignored, while CollisionMask gives it an empty mask.
bool Physics::GetIgnoreLayerCollision(int a, int b) {
  if (!ValidLayer(a) || !ValidLayer(b)) return false;
  return !physics_detail::LayersInteract(a, b);
}

uint32_t Physics::CollisionMask(int layer) {
  if (!ValidLayer(layer)) return 0;
  return physics_detail::Settings().interacts[static_cast<size_t>(layer)];
}

// Raises the version instead of resetting it, so code that remembers an earlier number still sees
// a change.
void Physics::ResetSettings() {
  auto& s = physics_detail::Settings();
  s.interacts.fill(0xFFFFFFFFu);
  s.gravity = glm::vec3(0.0f, -9.81f, 0.0f);
  ++s.version;
}

// Safe to call repeatedly: an existing system is returned, so a scene gets one from here at most.
PhysicsSystem& Physics::EnsureSystem(Scene& scene) {
  if (PhysicsSystem* s = scene.GetSystem<PhysicsSystem>()) return *s;
  return scene.AddSystem<PhysicsSystem>();
}

}  // namespace runtime
