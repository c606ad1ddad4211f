// Ray casts and sphere overlaps. Bullet's broadphase finds the candidates; the exact test runs
// on each candidate collider's box, so distances are exact and every collider is judged on its
// own layer and trigger flag (also the solid boxes inside one body).
#include <algorithm>
#include <cmath>

#include "runtime/core/GameObject.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/detail/World.h"

namespace runtime::physics_detail {
namespace {

OrientedBox ToBox(const btTransform& t, const btVector3& half) {
  OrientedBox box;
  box.center = ToGlm(t.getOrigin());
  box.rotation = ToGlm(t.getRotation());
  box.halfExtents = ToGlm(half);
  return box;
}

bool Passes(const ColliderRec& c, uint32_t layerMask, bool withTriggers) {
  if (c.trigger && !withTriggers) return false;
  // The layer is read from the game object at query time, not from the record's copy. The range
  // test comes before the shift, because shifting a 32-bit mask by 32 or more, or by a negative
  // count, is undefined. Layer 3 with mask 8 passes: 8 >> 3 is 1.
  int layer = c.collider->gameObject().layer();
  return layer >= 0 && layer < 32 && ((layerMask >> layer) & 1u);
}

// Calls `visit` for each collider of a broadphase object.
template <class F>
void ForEachCollider(const btBroadphaseProxy* proxy, F&& visit) {
  auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
  auto* info = obj ? static_cast<ProxyInfo*>(obj->getUserPointer()) : nullptr;
  if (!info) return;
  // A body's proxy stands for its solid boxes only. Its triggers are separate collision objects
  // with proxies of their own, so they arrive through the other branch.
  if (info->kind == ProxyKind::Body) {
    for (ColliderRec* c : info->body->solids) visit(*c);
  } else if (info->collider) {
    visit(*info->collider);
  }
}

}  // namespace

void World::WorldBox(const ColliderRec& c, btTransform& transform, btVector3& half) const {
  half = ToBt(c.half);
  // Without an object of its own, a collider is a compound child and needs an owner with a body.
  // Bullet places a body's origin at its mass centre, so the child offset is taken from there: pos
  // (0, 2, 0) with com (0, 0.5, 0) gives (0, 1.5, 0).
  if (c.object)
    transform = c.object->getWorldTransform();
  else
    transform = c.owner->body->getWorldTransform() * btTransform(ToBt(c.rot), ToBt(c.pos - c.owner->com));
}

bool World::Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                    RaycastHit* nearest, std::vector<RaycastHit>* all) {
  float length = std::min(maxDistance, Physics::kMaxRayDistance);
  float dirLength = glm::length(ray.direction);
  // Written as !(length > 0) so that a NaN distance is refused along with zero and negative ones.
  // A near-zero direction is refused before the division below. Both outputs stay untouched on
  // this path.
  if (!(length > 0) || !std::isfinite(dirLength) || dirLength < 1e-12f) return false;
  Ray unit = ray;
  unit.direction = ray.direction / dirLength;
  PrepareQueries();

  struct Hit {
    float distance;
    uint32_t id;
    glm::vec3 normal;
    ColliderRec* rec;
  };
  struct Cast final : btBroadphaseRayCallback {
    const World* world;
    Ray ray;
    float length;
    uint32_t mask;
    bool triggers;
    std::vector<Hit> hits;
    bool process(const btBroadphaseProxy* proxy) override {
      ForEachCollider(proxy, [&](ColliderRec& c) {
        if (!Passes(c, mask, triggers)) return;
        btTransform t;
        btVector3 half;
        world->WorldBox(c, t, half);
        float d;
        glm::vec3 n;
        if (ToBox(t, half).Raycast(ray, length, d, n)) hits.push_back(Hit{d, c.id, n, &c});
      });
      return true;
    }
  } cast;
  cast.world = this;
  cast.ray = unit;
  cast.length = length;
  cast.mask = layerMask;
  cast.triggers = hitTriggers;
  btVector3 from = ToBt(unit.origin), to = ToBt(unit.GetPoint(length));
  btVector3 dir = ToBt(unit.direction);
  for (int i = 0; i < 3; ++i) {
    // The broadphase's slab test multiplies by these inverses, so a zero component gets a huge
    // finite value instead of a division by zero. The caller has to fill these fields before
    // rayTest.
    cast.m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
    cast.m_signs[i] = cast.m_rayDirectionInverse[i] < 0;
  }
  // With a unit direction this is the ray's length: direction (0, 0, 1) and length 10 give 10.
  cast.m_lambda_max = dir.dot(to - from);
  _broadphase->rayTest(from, to, cast);
  if (cast.hits.empty()) return false;
  // Candidates arrive in tree order. Equal distances are settled by id, so the same scene gives
  // the same order of hits.
  std::sort(cast.hits.begin(), cast.hits.end(), [](const Hit& a, const Hit& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
  });
  auto make = [&](const Hit& h) {
    RaycastHit r;
    r.distance = h.distance;
    r.point = unit.GetPoint(h.distance);
    r.normal = h.normal;
    r.collider = h.rec->collider;
    return r;
  };
  if (nearest) *nearest = make(cast.hits.front());
  // Hits are appended, nearest first; what the caller's vector already holds is kept.
  if (all)
    for (const Hit& h : cast.hits) all->push_back(make(h));
  return true;
}

std::vector<Collider*> World::OverlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask,
                                            bool includeTriggers) {
  std::vector<Collider*> out;
  PrepareQueries();
  struct Overlap final : btBroadphaseAabbCallback {
    const World* world;
    glm::vec3 centre;
    float radius;
    uint32_t mask;
    bool triggers;
    std::vector<ColliderRec*> found;
    bool process(const btBroadphaseProxy* proxy) override {
      ForEachCollider(proxy, [&](ColliderRec& c) {
        if (!Passes(c, mask, triggers)) return;
        btTransform t;
        btVector3 half;
        world->WorldBox(c, t, half);
        glm::vec3 d = ToBox(t, half).ClosestPoint(centre) - centre;
        // Comparing squares avoids a root, and touching counts. With radius 1, a closest point
        // offset by (0.8, 0.8, 0) gives 1.28 and is dropped, though it lies inside the cube given
        // to the broadphase.
        if (glm::dot(d, d) <= radius * radius) found.push_back(&c);
      });
      return true;
    }
  } overlap;
  overlap.world = this;
  overlap.centre = centre;
  overlap.radius = radius;
  overlap.mask = layerMask;
  overlap.triggers = includeTriggers;
  btVector3 r(radius, radius, radius);
  _broadphase->aabbTest(ToBt(centre) - r, ToBt(centre) + r, overlap);
  std::sort(overlap.found.begin(), overlap.found.end(),
            [](const ColliderRec* a, const ColliderRec* b) { return a->id < b->id; });
  // std::unique removes only neighbouring repeats, so the sort by id has to come first.
  overlap.found.erase(std::unique(overlap.found.begin(), overlap.found.end()), overlap.found.end());
  out.reserve(overlap.found.size());
  for (ColliderRec* c : overlap.found) out.push_back(c->collider);
  return out;
}

}  // namespace runtime::physics_detail
