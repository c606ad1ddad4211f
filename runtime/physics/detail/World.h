#pragma once
// The physics world over Bullet. Internal to the physics module (it pulls in Bullet): include it
// only from the module's .cpp files.
//
// Shapes: every solid collider of a body is one child of the body's compound shape; every trigger
// and every static collider is a collision object of its own (a trigger's flags belong to the
// whole object, so it cannot be a compound child). A body's triggers follow it. Objects carry a
// ProxyInfo in their user pointer; the broadphase filter and the contact walk read it.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "runtime/core/Ray.h"
#include "runtime/physics/Collision.h"
#include "runtime/physics/detail/Contacts.h"

namespace runtime {
class Collider;
class Rigidbody;
class Transform;
}  // namespace runtime

namespace runtime::physics_detail {

struct BodyRec;
struct ColliderRec;

enum class ProxyKind : uint8_t { Body, Trigger, Static };

struct ProxyInfo {
  ProxyKind kind = ProxyKind::Static;
  uint32_t ownerBody = 0;  // the body this object moves with; 0 for none
  int layer = 0;
  bool dynamic = false;    // moves with a simulated (not kinematic) body
  bool hasSolids = false;  // a body object with at least one solid collider
  BodyRec* body = nullptr;
  ColliderRec* collider = nullptr;  // the collider of a trigger or static object
  uint32_t colliderId = 0;          // its id
  // A body's compound children: collider ids by child index (the contact walk reads only these).
  const uint32_t* childIds = nullptr;
  int childCount = 0;
};

struct ColliderRec {
  uint32_t id = 0;
  Collider* collider = nullptr;
  Transform* node = nullptr;  // the collider's node, fixed for its life
  BodyRec* owner = nullptr;
  bool trigger = false;
  bool attached = false;
  bool dirty = true;  // flags or shape changed since the last sync
  uint64_t version = 0;
  int layer = 0;
  // Placement: in the owner's node frame (position, rotation; scale baked in) or in the world.
  glm::vec3 pos{0.0f};
  glm::quat rot{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 half{0.5f};
  std::unique_ptr<btBoxShape> shape;
  std::unique_ptr<btCollisionObject> object;  // triggers and static colliders
  ProxyInfo info;
};

struct BodyRec {
  uint32_t id = 0;
  Rigidbody* rb = nullptr;
  Transform* node = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderRec*> solids;    // in compound child order
  std::vector<uint32_t> solidIds;      // their ids, in the same order
  std::vector<ColliderRec*> triggers;
  glm::vec3 com{0.0f};                 // mass centre in the node frame
  glm::vec3 localInertia{1.0f};        // per unit of mass
  uint64_t version = 0;
  bool kinematic = false;  // as the body is in the world now
  bool shapeDirty = true;
  bool propsDirty = true;
  bool forcesPending = false;
  bool triggersStale = true;  // the body moved or changed outside a step: place its triggers
  ProxyInfo info;
  btTransform lastGood = btTransform::getIdentity();
  btVector3 preStepVelocity{0, 0, 0};
  bool wasActive = false;
};

class World {
public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Called by the components as they enter and leave the world.
  void AddCollider(Collider& c);
  // `notify`: send the exits of its pairs now (false only from a destructor).
  void RemoveCollider(Collider& c, bool notify = true);
  void ColliderChanged(Collider& c);
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb, bool notify = true);
  void BodyChanged(Rigidbody& rb);
  void BodyForcesPending(Rigidbody& rb);

  // One fixed step: take in game changes, step, write back, send notifications.
  void Step(float dt);
  // Takes in what game code changed since the last step (placements, shapes, flags, layers).
  void Sync();
  // Sync, and bring the broadphase boxes up to date, before a query.
  void PrepareQueries();

  bool Raycast(const Ray& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
               RaycastHit* nearest, std::vector<RaycastHit>* all);
  std::vector<Collider*> OverlapSphere(const glm::vec3& centre, float radius, uint32_t layerMask,
                                       bool includeTriggers);

  ColliderRec* FindCollider(uint32_t id) const;
  BodyRec* FindBody(uint32_t id) const;
  // The world box of a collider as physics has it now.
  void WorldBox(const ColliderRec& c, btTransform& transform, btVector3& half) const;

  size_t BodyCount() const { return _bodies.size(); }
  size_t ColliderCount() const { return _colliders.size(); }
  size_t TouchingPairCount() const { return _contacts.PairCount(); }
  btDiscreteDynamicsWorld& bullet() { return *_world; }

private:
  void ApplyProps(BodyRec& b);
  void Teleport(BodyRec& b);
  void SyncCollider(ColliderRec& c);
  void RebuildShape(BodyRec& b);
  void PlaceTriggers(BodyRec& b);
  void ApplyForces(BodyRec& b);
  void WriteBack(BodyRec& b);
  void Attach(ColliderRec& c);
  void Detach(ColliderRec& c);
  BodyRec* ResolveOwner(const ColliderRec& c) const;
  bool ComputePlacement(ColliderRec& c);
  void PlaceOwnObject(ColliderRec& c);
  void EnsureShape(ColliderRec& c);
  void AddBodyToWorld(BodyRec& b);
  void RemoveBodyFromWorld(BodyRec& b);
  void Refresh(btCollisionObject& o);
  void WakeStatic(btCollisionObject& o);
  void WakeBodiesNear(const btCollisionObject& o);
  void UpdateProxyFlags(BodyRec& b);
  void SettleStatics();

  std::unique_ptr<btOverlapFilterCallback> _filter;  // outlives the world that points to it
  std::unique_ptr<btDefaultCollisionConfiguration> _config;
  std::unique_ptr<btCollisionDispatcher> _dispatcher;
  std::unique_ptr<btBroadphaseInterface> _broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
  std::unique_ptr<btDiscreteDynamicsWorld> _world;

  // In id order (creation order): every walk over them is deterministic.
  std::vector<std::unique_ptr<ColliderRec>> _colliders;
  std::vector<std::unique_ptr<BodyRec>> _bodies;
  std::unordered_map<uint32_t, ColliderRec*> _colliderById;
  std::unordered_map<uint32_t, BodyRec*> _bodyById;
  std::vector<BodyRec*> _forced;              // bodies with forces owed to the next step
  std::vector<btCollisionObject*> _wokenStatics;  // static objects active for one step
  std::vector<std::unique_ptr<btBoxShape>> _retired;  // shapes a compound may hold until a sync
  uint32_t _nextId = 1;
  uint64_t _settingsVersion = 0;
  bool _aabbsStale = false;
  float _fixedDt = 0.02f;
  Contacts _contacts;
};

// Glm and Bullet values.
inline btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace runtime::physics_detail
