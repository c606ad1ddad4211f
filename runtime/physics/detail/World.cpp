/*
 * Mirrors the game's colliders and rigid bodies in a Bullet world, steps it and writes the results
 * back to the nodes. Game calls mostly just mark records; Sync takes the marks in, bodies first,
 * then colliders, then compound shapes and body-owned triggers. A solid collider under a body
 * becomes a child of that body's compound, while a trigger or static collider gets a collision
 * object of its own. Step runs Sync, applies pending forces, simulates, writes moved bodies back
 * and updates the contacts. Bullet keeps raw pointers to shapes and records, so the order of
 * removal and release matters throughout.
 */
#include "runtime/physics/detail/World.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/GameObject.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/detail/Settings.h"

namespace runtime::physics_detail {
namespace {

// Friction is combined by multiplying: sqrt(0.6) on both sides gives the usual 0.6 of a pair.
constexpr btScalar kFriction = btScalar(0.7745967);
// Bullet lets a body drift towards sleep only while both its linear and its angular speed stay
// below these thresholds.
constexpr btScalar kLinearSleep = btScalar(0.2);
constexpr btScalar kAngularSleep = btScalar(0.2);
// ComputePlacement works in half extents, so the smallest full side is halved here.
constexpr float kMinHalf = BoxCollider::kMinSize * 0.5f;

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool Finite(const glm::quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
bool Finite(const btTransform& t) {
  // NaN and infinity spread through any sum: one check of the sum covers all twelve numbers.
  const btVector3& o = t.getOrigin();
  // Opposite infinities add up to NaN, so they cannot cancel out of the sum.
  const btMatrix3x3& m = t.getBasis();
  btScalar sum = o.x() + o.y() + o.z();
  for (int i = 0; i < 3; ++i) sum += m[i].x() + m[i].y() + m[i].z();
  return std::isfinite(sum);
}

// Whether two world objects may touch at all. Runs when the broadphase finds a new pair.
bool Interact(const ProxyInfo& a, const ProxyInfo& b) {
  // A body without solid colliders has an empty compound and makes no pairs. UpdateProxyFlags
  // refreshes the body when this changes.
  if ((a.kind == ProxyKind::Body && !a.hasSolids) || (b.kind == ProxyKind::Body && !b.hasSolids))
    return false;
  // Zero means no owning body. Without that test, two unowned objects would count as parts of the
  // same body.
  if (a.ownerBody != 0 && a.ownerBody == b.ownerBody) return false;
  if (!LayersInteract(a.layer, b.layer)) return false;
  if (a.kind == ProxyKind::Trigger || b.kind == ProxyKind::Trigger)
    return a.ownerBody != 0 || b.ownerBody != 0;  // a trigger pair needs a body on one side
  // Refuses static against static, kinematic against static and kinematic against kinematic; none
  // of those could be pushed apart.
  return a.dynamic || b.dynamic;                  // solids: one side must be simulated
}

// Takes the place of Bullet's group and mask test, which is why objects are added with the plain
// values 1 and -1. Bullet asks only when a pair forms, so a change to a ProxyInfo field that
// Interact reads takes effect on existing pairs only through Refresh.
struct Filter final : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* a = o0 ? static_cast<const ProxyInfo*>(o0->getUserPointer()) : nullptr;
    auto* b = o1 ? static_cast<const ProxyInfo*>(o1->getUserPointer()) : nullptr;
    return a && b && Interact(*a, *b);
  }
};

// Drag as the share of speed lost per second, as Bullet's per-second damping factor.
btScalar Damping(float drag, float dt) {
  // Bullet multiplies velocity by (1 - damping)^dt, so the share to keep per step is raised to
  // 1/dt to come out right. With drag 1 and dt 0.02 the step keeps 0.98; 0.98^50 is about 0.364,
  // so the damping is about 0.636, and 0.364^0.02 gives 0.98 again.
  if (drag <= 0 || dt <= 0) return 0;
  float keep = 1.0f - drag * dt;
  // A drag that would use up all the speed within one step, such as 50 at dt 0.02, stops the
  // motion instead of raising a negative number to a power.
  if (keep <= 0) return 1;
  return btScalar(1.0f - std::pow(keep, 1.0f / dt));
}

std::unique_ptr<btBoxShape> MakeBox(const glm::vec3& half) {
  auto shape = std::make_unique<btBoxShape>(ToBt(half));
  // A half extent of 0.5 gets the margin 0.04; one of 0.05 gets 0.025.
  float smallest = std::min({half.x, half.y, half.z});
  // The margin lies inside the box; keep it smaller than the thinnest side.
  shape->setMargin(btScalar(std::min(0.04f, smallest * 0.5f)));
  return shape;
}

const char* Name(const Component& c) { return c.gameObject().name().c_str(); }

}  // namespace

World::World() {
  // The pair cache and the dynamics world keep plain pointers to these parts, so the members must
  // outlive the Bullet world.
  _filter = std::make_unique<Filter>();
  _config = std::make_unique<btDefaultCollisionConfiguration>();
  _dispatcher = std::make_unique<btCollisionDispatcher>(_config.get());
  _broadphase = std::make_unique<btDbvtBroadphase>();
  _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(),
                                                     _solver.get(), _config.get());
  _world->setGravity(ToBt(Settings().gravity));
  // Static and sleeping objects keep their boxes; this world updates them when it moves them.
  _world->setForceUpdateAllAabbs(false);
  _world->getPairCache()->setOverlapFilterCallback(_filter.get());
  _settingsVersion = Settings().version;
}

// Objects leave the Bullet world before their records are freed, and the components' record
// pointers are cleared so that none dangles. The Bullet world goes while its dispatcher,
// broadphase and solver still exist, because its destructor uses them.
World::~World() {
  _contacts.Clear();
  for (auto& c : _colliders) {
    if (c->object) _world->removeCollisionObject(c->object.get());
    c->object.reset();
    if (c->collider) c->collider->_rec = nullptr;
  }
  for (auto& b : _bodies) {
    if (b->body) _world->removeRigidBody(b->body.get());
    if (b->rb) b->rb->_rec = nullptr;
  }
  _colliders.clear();
  _bodies.clear();
  _world.reset();
}

// Null when no collider in this world has the id, for example one that has left since the id was
// noted.
ColliderRec* World::FindCollider(uint32_t id) const {
  auto it = _colliderById.find(id);
  return it == _colliderById.end() ? nullptr : it->second;
}

BodyRec* World::FindBody(uint32_t id) const {
  auto it = _bodyById.find(id);
  return it == _bodyById.end() ? nullptr : it->second;
}

// ---- colliders joining and leaving ----

void World::AddCollider(Collider& c) {
  // Adding twice does nothing. Only the record is made here; the shape and its place in Bullet
  // come from Attach, through Sync.
  if (c._rec) return;
  auto rec = std::make_unique<ColliderRec>();
  // Ids only go up and records are appended, so _colliders stays sorted by id. RemoveCollider's
  // binary search depends on that; bodies draw on the same counter and follow the same rule.
  rec->id = _nextId++;
  rec->collider = &c;
  rec->node = &c.transform();
  rec->info.collider = rec.get();
  c._rec = rec.get();
  _colliderById[rec->id] = rec.get();
  _colliders.push_back(std::move(rec));
}

void World::RemoveCollider(Collider& c, bool notify) {
  if (!c._rec) return;
  if (notify) _contacts.ColliderLeaving(*this, *c._rec);
  else _contacts.Forget(*c._rec);
  ColliderRec* rec = c._rec;  // the exits above ran game code: look again
  if (!rec) return;
  // Must come before the record is erased: it takes the record out of its owner's lists and hands
  // a shape still used by a compound to _retired.
  Detach(*rec);
  c._rec = nullptr;
  _colliderById.erase(rec->id);
  auto it = std::lower_bound(_colliders.begin(), _colliders.end(), rec->id,
                             [](const std::unique_ptr<ColliderRec>& r, uint32_t id) { return r->id < id; });
  if (it != _colliders.end() && it->get() == rec) _colliders.erase(it);
}

void World::ColliderChanged(Collider& c) {
  // Only a mark, so several changes between two syncs cost one update. The mark makes SyncCollider
  // look up owner, trigger state and placement again.
  if (c._rec) c._rec->dirty = true;
}

// ---- bodies joining and leaving ----

void World::AddBody(Rigidbody& rb) {
  if (rb._rec) return;
  auto rec = std::make_unique<BodyRec>();
  BodyRec& b = *rec;
  b.id = _nextId++;
  b.rb = &rb;
  b.node = &rb.transform();
  b.compound = std::make_unique<btCompoundShape>(true, 2);
  // No motion state is given: Teleport and WriteBack carry transforms between node and body
  // directly. The inertia is a solid unit cube's, mass / 6 on each axis, until the real one is
  // worked out.
  btRigidBody::btRigidBodyConstructionInfo info(rb._mass, nullptr, b.compound.get(),
                                                btVector3(1, 1, 1) * rb._mass / 6);
  info.m_friction = kFriction;
  info.m_restitution = 0;
  info.m_linearSleepingThreshold = kLinearSleep;
  info.m_angularSleepingThreshold = kAngularSleep;
  b.body = std::make_unique<btRigidBody>(info);
  // Each body carries its own gravity, set in ApplyProps. Without this flag, entering the world
  // would overwrite it with the world's gravity.
  b.body->setFlags(b.body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  b.info.kind = ProxyKind::Body;
  b.info.ownerBody = b.id;
  b.info.body = &b;
  b.info.dynamic = true;
  b.info.layer = rb.gameObject().layer();
  // Must be set before addRigidBody, since the filter refuses objects without a ProxyInfo.
  b.body->setUserPointer(&b.info);

  Transform& t = rb.transform();
  glm::vec3 p = t.position();
  glm::quat q = t.rotation();
  if (!Finite(p) || !Finite(q)) {
    Log::Error(std::string("physics: body '") + Name(rb) + "' starts at a position that is not a number; using the origin");
    p = glm::vec3(0);
    q = glm::quat(1, 0, 0, 0);
  }
  btTransform start(ToBt(q), ToBt(p));
  b.body->setWorldTransform(start);
  b.body->setInterpolationWorldTransform(start);
  b.body->setLinearVelocity(ToBt(rb._velocity));
  b.body->setAngularVelocity(ToBt(rb._angularVelocity));
  b.lastGood = start;
  // With the version noted, Sync teleports the body only after the node changes again. That also
  // holds after a bad start, where the body sits at the origin until a step writes the node.
  b.version = t.WorldVersion();
  rb._rec = &b;
  _world->addRigidBody(b.body.get(), 1, -1);
  // Forces asked for before the body joined the world are queued now; this needs rb._rec, set
  // above.
  if (rb._pending.any) BodyForcesPending(rb);

  // Colliders below this node may now belong to it.
  for (Collider* c : rb.gameObject().GetComponentsInChildren<Collider>(true))
    if (c->_rec) c->_rec->dirty = true;

  _bodyById[b.id] = &b;
  _bodies.push_back(std::move(rec));
}

void World::RemoveBody(Rigidbody& rb, bool notify) {
  if (!rb._rec) return;
  if (notify) _contacts.BodyLeaving(*this, *rb._rec);
  else _contacts.Forget(*rb._rec);
  BodyRec* b = rb._rec;
  if (!b) return;
  // Its colliders find their new place (another body above, or static) at the next sync.
  std::vector<ColliderRec*> owned = b->solids;
  // The loop works on a copy because Detach erases from the body's own lists.
  owned.insert(owned.end(), b->triggers.begin(), b->triggers.end());
  for (ColliderRec* c : owned) {
    Detach(*c);
    // The body record is about to be freed, so no collider may keep pointing at it.
    c->owner = nullptr;
    c->dirty = true;
  }
  // Keep the velocity for a later return to the world.
  rb._velocity = ToGlm(b->body->getLinearVelocity());
  rb._angularVelocity = ToGlm(b->body->getAngularVelocity());
  _world->removeRigidBody(b->body.get());
  // Step walks _forced through plain pointers, so the body must not stay in it. Its pending forces
  // remain in the component and are queued again by AddBody.
  _forced.erase(std::remove(_forced.begin(), _forced.end(), b), _forced.end());
  // ResolveOwner passes over a Rigidbody without a record, so from here on the colliders look for
  // a body further up.
  rb._rec = nullptr;
  _bodyById.erase(b->id);
  auto it = std::lower_bound(_bodies.begin(), _bodies.end(), b->id,
                             [](const std::unique_ptr<BodyRec>& r, uint32_t id) { return r->id < id; });
  if (it != _bodies.end() && it->get() == b) _bodies.erase(it);
}

void World::BodyChanged(Rigidbody& rb) {
  if (rb._rec) rb._rec->propsDirty = true;
}

void World::BodyForcesPending(Rigidbody& rb) {
  BodyRec* b = rb._rec;
  // The flag keeps a body in _forced at most once between steps, however many forces the component
  // has gathered.
  if (!b || b->forcesPending) return;
  b->forcesPending = true;
  _forced.push_back(b);
}

// ---- taking in game changes ----

void World::ApplyProps(BodyRec& b) {
  // Runs from Sync before Teleport, which needs the kinematic state to be current. A change of
  // kind comes first, then mass, because gravity below depends on mass.
  Rigidbody& rb = *b.rb;
  btRigidBody& body = *b.body;
  if (rb._isKinematic != b.kinematic) {
    // Bullet takes a changed kind of body only through a fresh entry into the world.
    _world->removeRigidBody(&body);
    b.kinematic = rb._isKinematic;
    b.info.dynamic = !b.kinematic;  // before re-entry: the broadphase filter reads it
    for (ColliderRec* t : b.triggers) t->info.dynamic = b.info.dynamic;
    if (b.kinematic) {
      body.setMassProps(0, btVector3(0, 0, 0));
      // Setting mass zero made Bullet flag the body as static; a kinematic body must carry the
      // kinematic flag instead or its moves would not be followed.
      body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                             btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
      body.setCollisionFlags(body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
      // It kept the velocity Bullet derived from its moves while kinematic: start at rest.
      body.setLinearVelocity(btVector3(0, 0, 0));
      body.setAngularVelocity(btVector3(0, 0, 0));
    }
    // Bullet derives a kinematic body's velocity from the gap between these two transforms. Making
    // them equal keeps the switch from showing up as a move.
    body.setInterpolationWorldTransform(body.getWorldTransform());
    _world->addRigidBody(&body, 1, -1);
  }
  if (!b.kinematic) {
    // localInertia is per unit of mass, so a new mass needs no shape rebuild. A unit cube has 1/6
    // per axis; at mass 12 that gives 2.
    body.setMassProps(rb._mass, ToBt(b.localInertia * rb._mass));
    body.updateInertiaTensor();
  }
  glm::vec3 g = rb._useGravity ? Settings().gravity : glm::vec3(0);
  // Bullet stores gravity as a force computed from the current mass, so this has to follow
  // setMassProps. At mass 2, -9.81 becomes a force of -19.62.
  body.setGravity(ToBt(g));
  body.setDamping(Damping(rb._drag, _fixedDt), Damping(rb._angularDrag, _fixedDt));
  auto c = rb._constraints;
  using RC = RigidbodyConstraints;
  // A factor of 0 cancels what forces and contacts would add along that world axis; 1 lets it
  // through.
  body.setLinearFactor(btVector3(HasAll(c, RC::FreezePositionX) ? 0 : 1,
                                 HasAll(c, RC::FreezePositionY) ? 0 : 1,
                                 HasAll(c, RC::FreezePositionZ) ? 0 : 1));
  body.setAngularFactor(btVector3(HasAll(c, RC::FreezeRotationX) ? 0 : 1,
                                  HasAll(c, RC::FreezeRotationY) ? 0 : 1,
                                  HasAll(c, RC::FreezeRotationZ) ? 0 : 1));
  // A sleeping body would not respond to its new properties, such as gravity being switched on.
  body.activate(true);
  b.propsDirty = false;
}

void World::UpdateProxyFlags(BodyRec& b) {
  bool hasSolids = !b.solids.empty();
  bool dynamic = !b.kinematic;
  for (ColliderRec* t : b.triggers) t->info.dynamic = dynamic;
  // Re-entering the broadphase costs work and wakes the body, so it is done only when an answer of
  // the filter can change.
  if (hasSolids == b.info.hasSolids && dynamic == b.info.dynamic) return;
  b.info.hasSolids = hasSolids;
  b.info.dynamic = dynamic;
  Refresh(*b.body);
}

// Bullet's body frame sits at the mass centre, the node's frame does not. An unrotated node at
// (10, 0, 0) with com (0, 1, 0) gives a body frame at (10, 1, 0); shifting by -com leads back to
// the node.
void World::Teleport(BodyRec& b) {
  Transform& t = *b.node;
  glm::vec3 p = t.position();
  glm::quat q = t.rotation();
  if (!Finite(p) || !Finite(q)) {
    Log::Error(std::string("physics: body '") + Name(*b.rb) +
               "' was placed at a position that is not a number; it stays where it was");
    btTransform node = b.lastGood * btTransform(btQuaternion::getIdentity(), ToBt(-b.com));
    t.SetPositionAndRotation(ToGlm(node.getOrigin()), ToGlm(node.getRotation()));
    return;
  }
  btTransform frame = btTransform(ToBt(q), ToBt(p)) * btTransform(btQuaternion::getIdentity(), ToBt(b.com));
  b.body->setWorldTransform(frame);
  // A kinematic body keeps its previous place as the start of the move, so Bullet derives the
  // velocity it pushes with; a simulated body simply jumps.
  if (!b.kinematic) b.body->setInterpolationWorldTransform(frame);
  b.body->activate(true);
  b.lastGood = frame;
  b.triggersStale = true;
  _aabbsStale = true;
}

// Finds the nearest body at or above the collider's node. Null means that the collider stands on
// its own in the world.
BodyRec* World::ResolveOwner(const ColliderRec& c) const {
  for (Transform* n = c.node; n; n = n->parent())
    if (Rigidbody* rb = n->gameObject().GetComponent<Rigidbody>(); rb && rb->_rec) return rb->_rec;
  return nullptr;
}

// Fills pos, rot and half and reports whether any of them changed. With an owner they are relative
// to the body's node, not its mass centre; without one they are in world space. A placement that
// is not finite leaves the old values and returns false.
bool World::ComputePlacement(ColliderRec& c) {
  Collider& col = *c.collider;
  OrientedBox local = col.localBox();
  glm::vec3 p, half;
  glm::quat r;
  if (c.owner) {
    // Compose the local placements up to the body's node: exact whatever the body's world place.
    Transform* ownerNode = c.owner->node;
    p = local.center;
    r = glm::quat(1, 0, 0, 0);
    glm::vec3 s(1.0f);
    // The owner's own position and rotation are left out because the body's transform supplies
    // them; its scale is applied below, as Bullet frames carry none. Take a centre x of 1 on a
    // child at x 3 with scale 2: p.x becomes 3 + 2 * 1 = 5. A body scale of 2 makes it 10, and a
    // half extent of 0.5 becomes 2.
    for (Transform* n = c.node; n && n != ownerNode; n = n->parent()) {
      p = n->localPosition() + n->localRotation() * (n->localScale() * p);
      r = n->localRotation() * r;
      s = n->localScale() * s;
    }
    glm::vec3 bodyScale = ownerNode->lossyScale();
    p *= bodyScale;
    // A mirroring, negative scale would otherwise give negative half extents.
    half = glm::abs(local.halfExtents * s * bodyScale);
  } else {
    OrientedBox world = col.worldBox();
    p = world.center;
    r = world.rotation;
    half = world.halfExtents;
  }
  // A side scaled to zero still becomes a thin box with a volume.
  half = glm::max(half, glm::vec3(kMinHalf));
  if (!Finite(p) || !Finite(r) || !Finite(half)) {
    Log::Error(std::string("physics: collider '") + Name(col) +
               "' was placed at a position that is not a number; it stays where it was");
    return false;
  }
  bool changed = p != c.pos || r != c.rot || half != c.half;
  c.pos = p;
  c.rot = r;
  c.half = half;
  return changed;
}

void World::EnsureShape(ColliderRec& c) {
  if (c.shape) {
    btVector3 have = c.shape->getHalfExtentsWithMargin();
    if (have == ToBt(c.half)) return;
    _retired.push_back(std::move(c.shape));  // a compound may still hold it until its rebuild
  }
  c.shape = MakeBox(c.half);
  if (c.object) {
    // The object must point at the new shape before Sync frees the retired one.
    c.object->setCollisionShape(c.shape.get());
    // Static boxes are not updated by the step, so it is done here. Before Attach adds the object
    // it has no broadphase handle and needs no update.
    if (c.object->getBroadphaseHandle()) _world->updateSingleAabb(c.object.get());
  }
}

void World::PlaceOwnObject(ColliderRec& c) {
  btCollisionObject& o = *c.object;
  btTransform t;
  // The stored position counts from the node but the body's transform from the mass centre, so com
  // is taken off. A trigger at (0, 3, 0) with com (0, 1, 0) lies (0, 2, 0) from the body's origin.
  if (c.owner)
    t = c.owner->body->getWorldTransform() * btTransform(ToBt(c.rot), ToBt(c.pos - c.owner->com));
  else
    t = btTransform(ToBt(c.rot), ToBt(c.pos));
  bool staticSolid = !c.owner && !c.trigger && o.getBroadphaseHandle();
  if (staticSolid) WakeBodiesNear(o);  // bodies resting on it where it was
  o.setWorldTransform(t);
  o.setInterpolationWorldTransform(t);
  // Triggers owned by a body are left out: they are awake while their body is, and Bullet updates
  // the boxes of active objects itself.
  if (!c.owner && o.getBroadphaseHandle()) {
    _world->updateSingleAabb(&o);
    WakeStatic(o);
    if (staticSolid) WakeBodiesNear(o);  // and where it is now
  }
}

// Expects a detached collider whose owner and trigger fields are already set. An owned solid is
// only listed here and enters the compound in RebuildShape; the others get their own object at
// once.
void World::Attach(ColliderRec& c) {
  ComputePlacement(c);
  EnsureShape(c);
  c.layer = c.collider->gameObject().layer();
  if (c.owner && !c.trigger) {
    c.owner->solids.push_back(&c);
    c.owner->shapeDirty = true;
  } else {
    if (c.owner) c.owner->triggersStale = true;
    c.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *c.object;
    o.setCollisionShape(c.shape.get());
    o.setFriction(kFriction);
    o.setRestitution(0);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    c.info = ProxyInfo{};
    c.info.kind = c.trigger ? ProxyKind::Trigger : ProxyKind::Static;
    c.info.ownerBody = c.owner ? c.owner->id : 0;
    c.info.layer = c.layer;
    c.info.dynamic = c.owner && !c.owner->kinematic;
    c.info.body = c.owner;
    c.info.collider = &c;
    c.info.colliderId = c.id;
    // Has to precede addCollisionObject, where the filter first reads it.
    o.setUserPointer(&c.info);
    if (c.owner) {
      c.owner->triggers.push_back(&c);
      // Bodies never collide with their own triggers; Bullet skips the pair test outright.
      o.setIgnoreCollisionCheck(c.owner->body.get(), true);
    }
    // Placed before it is added, so its first box in the broadphase is already the right one.
    PlaceOwnObject(c);
    _world->addCollisionObject(&o, 1, -1);
    if (c.owner) {
      o.forceActivationState(c.owner->body->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING);
    } else {
      _world->updateSingleAabb(&o);
      // Bullet tests no pair whose two objects are both inactive. Kept awake for one step, a new
      // static object or trigger is also checked against sleeping bodies.
      WakeStatic(o);
      if (!c.trigger) WakeBodiesNear(o);
    }
  }
  c.attached = true;
}

// Leaves the record ready for another Attach: owner and trigger stay as they were, and only a
// solid's shape in a compound is given up.
void World::Detach(ColliderRec& c) {
  if (!c.attached) return;
  if (c.object) {
    btCollisionObject* o = c.object.get();
    // Must come before the removal, as the search uses the object's broadphase box.
    if (!c.owner && !c.trigger) WakeBodiesNear(*o);  // what rested on it falls
    // SettleStatics would otherwise reach through a pointer to a destroyed object.
    _wokenStatics.erase(std::remove(_wokenStatics.begin(), _wokenStatics.end(), o), _wokenStatics.end());
    if (c.owner) o->setIgnoreCollisionCheck(c.owner->body.get(), false);
    _world->removeCollisionObject(o);
    c.object.reset();
  }
  if (c.owner) {
    auto& solids = c.owner->solids;
    auto it = std::find(solids.begin(), solids.end(), &c);
    if (it != solids.end()) {
      solids.erase(it);
      c.owner->shapeDirty = true;
      // The compound still holds the shape until the body's rebuild at the next sync.
      if (c.shape) _retired.push_back(std::move(c.shape));
    }
    auto& triggers = c.owner->triggers;
    triggers.erase(std::remove(triggers.begin(), triggers.end(), &c), triggers.end());
  }
  c.attached = false;
}

// Does as little as the change allows: a new owner or trigger state re-attaches, a new placement
// updates the shape or position, and a new layer only refreshes the pairs.
void World::SyncCollider(ColliderRec& c) {
  Collider& col = *c.collider;
  Transform& t = *c.node;
  uint64_t v = t.WorldVersion();
  bool moved = v != c.version;
  if (!c.attached || moved || c.dirty) {
    BodyRec* owner = ResolveOwner(c);
    bool trigger = col.isTrigger();
    if (!c.attached || owner != c.owner || trigger != c.trigger) {
      Detach(c);
      c.owner = owner;
      c.trigger = trigger;
      Attach(c);
      c.version = v;
      c.dirty = false;
      return;
    }
    // When just the body moved, the placement relative to it is unchanged and this returns false,
    // so moving a body does not rebuild its compound.
    if (ComputePlacement(c)) {
      EnsureShape(c);
      // An attached collider without an object is a solid in a compound, so it has an owner.
      if (!c.object)
        c.owner->shapeDirty = true;
      else if (c.owner)
        c.owner->triggersStale = true;
      else
        PlaceOwnObject(c);
    }
  }
  // A solid in a compound is skipped: its pairs are judged by the layer of the body's node, which
  // Sync watches.
  if (c.object) {
    int layer = t.gameObject().layer();
    if (layer != c.info.layer) {
      c.layer = c.info.layer = layer;
      Refresh(*c.object);
    }
  }
  c.version = v;
  c.dirty = false;
}

void World::RebuildShape(BodyRec& b) {
  btRigidBody& body = *b.body;
  // The node's frame as it stands, before the mass centre moves.
  btTransform nodeFrame = body.getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-b.com));
  // The sort gives the compound's children an order that does not depend on when colliders were
  // attached.
  std::sort(b.solids.begin(), b.solids.end(),
            [](const ColliderRec* x, const ColliderRec* y) { return x->id < y->id; });
  btCompoundShape& compound = *b.compound;
  while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);

  // Mass centre and inertia of solid boxes of even density.
  glm::vec3 com(0.0f);
  float total = 0;
  for (ColliderRec* c : b.solids) {
    // Weights are volumes, with full sides twice the half extents. A box of volume 1 at x = 0 and
    // one of volume 3 at x = 4 put the centre at x = 3.
    float w = std::max(8.0f * c->half.x * c->half.y * c->half.z, 1e-9f);
    com += c->pos * w;
    total += w;
  }
  if (total > 0) com /= total;
  glm::vec3 inertia(1.0f / 6.0f);  // a unit cube's, for a body with no solid shape
  if (!b.solids.empty()) {
    inertia = glm::vec3(0.0f);
    for (ColliderRec* c : b.solids) {
      float share = std::max(8.0f * c->half.x * c->half.y * c->half.z, 1e-9f) / total;
      glm::vec3 h2 = c->half * c->half;
      // Inertia of a solid box about its own centre: a unit cube, with h² = 0.25 per axis, gives
      // 1/3 * 0.5 = 1/6.
      glm::vec3 own = share / 3.0f * glm::vec3(h2.y + h2.z, h2.x + h2.z, h2.x + h2.y);
      glm::mat3 rot = glm::mat3_cast(c->rot);
      glm::mat3 world = rot * glm::mat3(own.x, 0, 0, 0, own.y, 0, 0, 0, own.z) * glm::transpose(rot);
      glm::vec3 d = c->pos - com;
      float d2 = glm::dot(d, d);
      // Adds the box's inertia turned into the body's axes and the parallel-axis term for its
      // distance from the mass centre. A share of 0.5 at d = (2, 0, 0) adds 0, 2 and 2. Only the
      // diagonal is kept, since Bullet takes one value per axis.
      inertia += glm::vec3(world[0][0], world[1][1], world[2][2]) +
                 share * glm::vec3(d2 - d.x * d.x, d2 - d.y * d.y, d2 - d.z * d.z);
    }
    // Bullet reads a zero component as an axis that cannot be turned, so each is held above zero.
    inertia = glm::max(inertia, glm::vec3(1e-6f));
  }
  b.solidIds.clear();
  for (ColliderRec* c : b.solids) {
    EnsureShape(*c);
    // Child positions count from the mass centre, which is the origin of a Bullet body.
    compound.addChildShape(btTransform(ToBt(c->rot), ToBt(c->pos - com)), c->shape.get());
    b.solidIds.push_back(c->id);
  }
  // Child i of the compound is solidIds[i]. The pointer is taken again after every rebuild because
  // refilling the vector may move its storage.
  b.info.childIds = b.solidIds.data();
  b.info.childCount = static_cast<int>(b.solidIds.size());
  compound.recalculateLocalAabb();
  // Cached contact points name compound children by index, and the indices just changed: drop
  // them; the body is awake, so the next step finds its contacts again.
  if (btBroadphaseProxy* h = body.getBroadphaseHandle())
    _world->getPairCache()->cleanProxyFromPairs(h, _dispatcher.get());
  b.com = com;
  b.localInertia = inertia;
  if (!b.kinematic) {
    body.setMassProps(b.rb->_mass, ToBt(inertia * b.rb->_mass));
    body.updateInertiaTensor();
    body.setGravity(ToBt(b.rb->_useGravity ? Settings().gravity : glm::vec3(0)));
  }
  // The node stays put while the body's origin moves to the new mass centre. For an unrotated node
  // at the origin, a com going from (0, 0, 0) to (1, 0, 0) moves the body frame to x = 1.
  btTransform frame = nodeFrame * btTransform(btQuaternion::getIdentity(), ToBt(com));
  body.setWorldTransform(frame);
  body.setInterpolationWorldTransform(frame);
  b.lastGood = frame;
  UpdateProxyFlags(b);
  body.activate(true);
  b.shapeDirty = false;
  b.triggersStale = true;
  _aabbsStale = true;
}

void World::PlaceTriggers(BodyRec& b) {
  b.triggersStale = false;
  int state = b.body->isActive() ? ACTIVE_TAG : ISLAND_SLEEPING;
  for (ColliderRec* t : b.triggers) {
    PlaceOwnObject(*t);
    // A trigger sleeps with its body: an awake trigger on a sleeping pile costs every step.
    if (t->object->getActivationState() != state) t->object->forceActivationState(state);
  }
}

void World::Refresh(btCollisionObject& o) {
  // An object not yet in the broadphase has no pairs to judge again.
  if (!o.getBroadphaseHandle()) return;
  // Re-enters the broadphase so the filter judges its pairs again; the pairs' contacts are
  // found anew in the next step, so nothing that touches it may sleep through that step.
  _world->refreshBroadphaseProxy(&o);
  auto* info = static_cast<ProxyInfo*>(o.getUserPointer());
  if (info && info->kind == ProxyKind::Body) {
    o.activate(true);
  } else if (info && info->body) {
    // The body is woken too; otherwise PlaceTriggers would copy its sleeping state back onto the
    // trigger.
    info->body->body->activate(true);
    o.forceActivationState(ACTIVE_TAG);
  } else {
    WakeStatic(o);
  }
}

// Static objects are awake for a single step: this lists them and SettleStatics puts them back to
// sleep. The early return keeps an object from being listed twice.
void World::WakeStatic(btCollisionObject& o) {
  if (o.getActivationState() == ACTIVE_TAG &&
      std::find(_wokenStatics.begin(), _wokenStatics.end(), &o) != _wokenStatics.end())
    return;
  o.forceActivationState(ACTIVE_TAG);
  _wokenStatics.push_back(&o);
}

void World::SettleStatics() {
  for (btCollisionObject* o : _wokenStatics) o->forceActivationState(ISLAND_SLEEPING);
  _wokenStatics.clear();
}

// Searches with the box last stored in the broadphase. PlaceOwnObject therefore calls it before
// and after a move, to reach the bodies at both places.
void World::WakeBodiesNear(const btCollisionObject& o) {
  if (!o.getBroadphaseHandle()) return;
  struct Waker final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
      auto* obj = static_cast<btCollisionObject*>(proxy->m_clientObject);
      auto* info = obj ? static_cast<ProxyInfo*>(obj->getUserPointer()) : nullptr;
      if (info && info->kind == ProxyKind::Body && info->dynamic) obj->activate(true);
      return true;
    }
  } waker;
  const btBroadphaseProxy* h = o.getBroadphaseHandle();
  _broadphase->aabbTest(h->m_aabbMin, h->m_aabbMax, waker);
}

void World::Sync() {
  // A settings change may alter both gravity and the layer table, so bodies take their properties
  // again and every object's pairs are judged anew.
  if (_settingsVersion != Settings().version) {
    _settingsVersion = Settings().version;
    for (auto& b : _bodies) {
      b->propsDirty = true;
      Refresh(*b->body);
    }
    for (auto& c : _colliders)
      if (c->object) Refresh(*c->object);
  }
  for (auto& bp : _bodies) {
    BodyRec& b = *bp;
    if (b.propsDirty) ApplyProps(b);
    Transform& t = *b.node;
    if (t.WorldVersion() != b.version) {
      Teleport(b);
      // Read again after Teleport, which writes the node itself when it refuses a bad position.
      b.version = t.WorldVersion();
    }
    int layer = t.gameObject().layer();
    if (layer != b.info.layer) {
      b.info.layer = layer;
      Refresh(*b.body);
    }
  }
  // Runs after the loop over the bodies, because placing an owned trigger needs its body's current
  // transform.
  for (auto& c : _colliders) SyncCollider(*c);
  for (auto& bp : _bodies) {
    // Colliders have only marked their body so far, so a body with many changed boxes is rebuilt
    // once. The rebuild marks the triggers stale, and the next line places them.
    if (bp->shapeDirty) RebuildShape(*bp);
    if (bp->triggersStale) PlaceTriggers(*bp);
  }
  // Only now has each changed compound let go of its old child shapes.
  _retired.clear();
}

// ---- stepping ----

void World::ApplyForces(BodyRec& b) {
  Rigidbody& rb = *b.rb;
  Rigidbody::Pending p = rb._pending;
  rb._pending = Rigidbody::Pending{};
  b.forcesPending = false;
  // Forces on a kinematic body are dropped, not saved: the pending set was already cleared above.
  if (b.kinematic || !p.any) return;
  btRigidBody& body = *b.body;
  body.activate(true);
  float m = rb._mass;
  body.applyCentralForce(ToBt(p.force + p.acceleration * m));
  body.applyCentralImpulse(ToBt(p.impulse));
  // Setting a velocity bypasses the linear factor, so frozen axes are masked here by hand.
  body.setLinearVelocity(body.getLinearVelocity() + ToBt(p.velocityChange) * body.getLinearFactor());
  // Angular terms that ignore inertia go through the world inertia tensor.
  btMatrix3x3 basis = body.getWorldTransform().getBasis();
  btVector3 inertiaLocal = ToBt(b.localInertia * m);
  // Turns an angular acceleration into the torque that causes it: into body axes, times the
  // inertia, and back. With an inertia of 2 on each axis, an acceleration of 3 needs a torque of
  // 6.
  auto times_inertia = [&](const glm::vec3& v) {
    btVector3 local = ToBt(v) * basis;  // basis^T * v
    return basis * (local * inertiaLocal);
  };
  body.applyTorque(ToBt(p.torque) + times_inertia(p.angularAcceleration));
  body.applyTorqueImpulse(ToBt(p.angularImpulse));
  body.setAngularVelocity(body.getAngularVelocity() +
                          ToBt(p.angularVelocityChange) * body.getAngularFactor());
}

void World::WriteBack(BodyRec& b) {
  btRigidBody& body = *b.body;
  btTransform frame = body.getWorldTransform();
  if (!Finite(frame)) {
    Log::Error(std::string("physics: body '") + Name(*b.rb) +
               "' left the numbers (too large a force?); it is put back at rest");
    // Falls back to the last frame that was finite, so one bad step does not reach the node.
    frame = b.lastGood;
    body.setWorldTransform(frame);
    body.setInterpolationWorldTransform(frame);
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
  }
  b.lastGood = frame;
  btTransform node = frame * btTransform(btQuaternion::getIdentity(), ToBt(-b.com));
  Transform& t = *b.node;
  t.SetPositionAndRotation(ToGlm(node.getOrigin()), ToGlm(node.getRotation()));
  // The write moved every node below; none of that is game code's doing.
  b.version = t.WorldVersion();
  // Without the new versions the next Sync would take the step's own motion for a change by the
  // game, teleport the body and work out its colliders' placement again.
  for (ColliderRec* c : b.solids) c->version = c->node->WorldVersion();
  for (ColliderRec* c : b.triggers) c->version = c->node->WorldVersion();
}

void World::Step(float dt) {
  if (dt != _fixedDt) {
    _fixedDt = dt;
    for (auto& b : _bodies) b->propsDirty = true;  // drag depends on the step
  }
  Sync();
  for (BodyRec* b : _forced) ApplyForces(*b);
  _forced.clear();
  for (auto& b : _bodies) {
    b->preStepVelocity = b->body->getLinearVelocity();
    // Noted before the step, because a body that falls asleep during it still has a last move to
    // write back.
    b->wasActive = b->body->isActive();
    // Woken since the last step (a force, a new velocity): its triggers wake with it.
    if (b->wasActive)
      for (ColliderRec* t : b->triggers)
        if (t->object->getActivationState() == ISLAND_SLEEPING) t->object->forceActivationState(ACTIVE_TAG);
  }
  // With zero substeps Bullet advances once by exactly dt, with no time carried over and no
  // interpolation.
  _world->stepSimulation(dt, 0);
  SettleStatics();
  // Bodies that moved go back to their nodes: those awake before the step (some fell asleep in
  // it) and those a contact woke during it.
  for (auto& b : _bodies) {
    // Kinematic bodies follow their nodes and are not written back; bodies that slept throughout
    // have not moved.
    if (b->kinematic || !(b->wasActive || b->body->isActive())) continue;
    WriteBack(*b);
    PlaceTriggers(*b);
  }
  _aabbsStale = true;
  // Comes last because notifications run game code, which then finds nodes and triggers where the
  // step left them.
  _contacts.Update(*this, *_dispatcher);
}

// To be called before queries, so that changes made since the last step count. The stale flag
// spares repeated queries the box update.
void World::PrepareQueries() {
  Sync();
  if (_aabbsStale) {
    _world->updateAabbs();
    _aabbsStale = false;
  }
}

}  // namespace runtime::physics_detail
