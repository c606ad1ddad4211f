/*
 * Turns Bullet's contact manifolds into enter and exit notifications for collisions and triggers.
 * Update collects the touching pairs of the step, compares them with those of the step before,
 * resolves the differences into events and only then calls game code. A trigger pair is keyed by
 * two collider ids; a solid pair is keyed by its two sides and also lists which colliders touch.
 * These lists must stay sorted, because the searches and set differences rely on it. Between
 * steps, a leaving collider or body ends its pairs with exits, while Forget drops them without a
 * word.
 */
#include "runtime/physics/detail/Contacts.h"

#include <algorithm>
#include <iterator>

#include "runtime/core/Component.h"
#include "runtime/core/GameObject.h"
#include "runtime/physics/Collider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/physics/detail/World.h"

namespace runtime::physics_detail {
namespace {

// One side of a pair as the notification sees it, resolved before any game code runs.
struct Side {
  // References rather than pointers, because a handler may destroy the object before its turn
  // comes; they are tested again just before use.
  Ref<Rigidbody> body;
  Ref<Collider> first;  // its first touching collider by creation
  std::vector<Ref<GameObject>> receivers;
  glm::vec3 velocity{0.0f};
};

// One event serves both sides. Contacts are stored once, from the low side, and ViewFrom turns
// them round for the high side.
struct CollisionEvent {
  bool enter = false;
  uint64_t key = 0;
  Side low, high;
  std::vector<ContactPoint> contacts;  // as the low side sees them
};

// Triggers carry no points or velocities, only the two colliders and who is to be told.
struct TriggerEvent {
  bool enter = false;
  uint64_t key = 0;
  Ref<Collider> low, high;
  std::vector<Ref<GameObject>> lowReceivers, highReceivers;
};

void AddReceiver(std::vector<Ref<GameObject>>& list, GameObject* go) {
  // Keeps each node once, so a collider on the body's own node does not get its components called
  // twice.
  for (auto& r : list)
    if (r.Get() == go) return;
  list.emplace_back(go);
}

// The collider's node and the node of the body it moves with.
std::vector<Ref<GameObject>> TriggerReceivers(const ColliderRec& c) {
  std::vector<Ref<GameObject>> list;
  AddReceiver(list, &c.collider->gameObject());
  if (c.owner) AddReceiver(list, &c.owner->rb->gameObject());
  return list;
}

// Sends to every enabled component of a live, active node that is not being destroyed.
template <class F>
void Deliver(const std::vector<Ref<GameObject>>& nodes, F&& call) {
  for (auto& node : nodes) {
    GameObject* go = node.Get();
    if (!go || go->IsDestroyPending() || !go->activeInHierarchy()) continue;
    // The component list is copied because a handler may add or remove components on this node,
    // which would upset a loop over the live list.
    std::vector<Ref<Component>> comps;
    comps.reserve(go->Components().size());
    for (auto& c : go->Components()) comps.emplace_back(c.get());
    for (auto& r : comps) {
      Component* c = r.Get();
      if (c && !c->IsDestroyPending() && c->isActiveAndEnabled()) call(*c);
    }
  }
}

Side MakeSide(const World& w, uint32_t entity, const std::vector<uint32_t>& colliders) {
  Side s;
  // A side's number is a body id or, for a static collider, the collider's own id. This lookup
  // tells them apart, so the two kinds must not share numbers. A side without a body keeps zero
  // velocity and counts as at rest.
  if (BodyRec* b = w.FindBody(entity)) {
    s.body = b->rb;
    AddReceiver(s.receivers, &b->rb->gameObject());
    s.velocity = ToGlm(b->preStepVelocity);
  }
  for (uint32_t id : colliders) {
    ColliderRec* c = w.FindCollider(id);
    if (!c) continue;
    // The ids arrive sorted, so this is the touching collider with the lowest id that can still be
    // found. If none is found, first stays empty and the senders skip the event.
    if (!s.first) s.first = c->collider;
    AddReceiver(s.receivers, &c->collider->gameObject());
  }
  return s;
}

template <class It>
CollisionEvent MakeCollision(const World& w, bool enter, uint64_t key, It first, It last) {
  // One pair can have several touches: (4, 9), (4, 11) and (6, 9) give low ids {4, 6} and high ids
  // {9, 11} once duplicates are removed.
  std::vector<uint32_t> lowIds, highIds;
  for (It it = first; it != last; ++it) {
    lowIds.push_back(it->colA);
    highIds.push_back(it->colB);
  }
  for (auto* ids : {&lowIds, &highIds}) {
    std::sort(ids->begin(), ids->end());
    ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
  }
  CollisionEvent e;
  e.enter = enter;
  e.key = key;
  e.low = MakeSide(w, KeyLow(key), lowIds);
  e.high = MakeSide(w, KeyHigh(key), highIds);
  return e;
}

TriggerEvent MakeTrigger(const World& w, bool enter, uint64_t key) {
  TriggerEvent e;
  e.enter = enter;
  e.key = key;
  ColliderRec* a = w.FindCollider(KeyLow(key));
  ColliderRec* b = w.FindCollider(KeyHigh(key));
  // A collider no longer known leaves its side empty, and an event with an empty side is not sent.
  if (a) {
    e.low = a->collider;
    e.lowReceivers = TriggerReceivers(*a);
  }
  if (b) {
    e.high = b->collider;
    e.highReceivers = TriggerReceivers(*b);
  }
  return e;
}

Collision ViewFrom(const Side& self, const Side& other, const std::vector<ContactPoint>& contacts,
                   bool flip) {
  Collision c;
  c.collider = other.first;
  c.rigidbody = other.body;
  // The receiver's velocity minus the other's, so the two sides get opposite vectors: speeds 5 and
  // 2 along x give 3 to one and -3 to the other.
  c.relativeVelocity = self.velocity - other.velocity;
  c.contacts = contacts;
  // Works on the copy made above, so the event's own points keep the low side's view.
  if (flip)
    for (auto& p : c.contacts) {
      std::swap(p.thisCollider, p.otherCollider);
      p.normal = -p.normal;
    }
  return c;
}

template <class T>
bool SortedContains(const std::vector<T>& v, const T& x) {
  return std::binary_search(v.begin(), v.end(), x);
}

bool SolidKeyPresent(const std::vector<Contacts::SolidTouch>& v, uint64_t key) {
  // Zero collider ids make a probe that sorts no later than any real touch of this key, so the
  // search lands on the key's first touch if there is one.
  auto it = std::lower_bound(v.begin(), v.end(), Contacts::SolidTouch{key, 0, 0});
  return it != v.end() && it->key == key;
}

void UniqueKeys(const std::vector<Contacts::SolidTouch>& touches, std::vector<uint64_t>& out) {
  out.clear();
  // The touches are sorted by key, so comparing with the last key written is enough: keys 3, 3, 5
  // become 3, 5.
  for (auto& t : touches)
    if (out.empty() || out.back() != t.key) out.push_back(t.key);
}

template <class T>
void SortUnique(std::vector<T>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

// The colliders of one manifold point, ordered by their sides; false when the point names no
// collider of ours. Reads only the objects' infos: this runs for every point of every step.
bool PointPair(const ProxyInfo& ia, const ProxyInfo& ib, const btManifoldPoint& pt, bool trigger,
               uint64_t& key, uint32_t& low, uint32_t& high, bool& flip) {
  auto colliderOf = [](const ProxyInfo& info, int index) -> uint32_t {
    if (info.kind != ProxyKind::Body) return info.colliderId;
    // An index outside the body's child list gives 0, which stands for no collider and makes the
    // caller skip the point.
    return index >= 0 && index < info.childCount ? info.childIds[index] : 0;
  };
  uint32_t ca = colliderOf(ia, pt.m_index0), cb = colliderOf(ib, pt.m_index1);
  if (!ca || !cb) return false;
  // A trigger pair is a pair of colliders; a contact is a pair of sides (a body, or a static
  // collider on its own).
  uint32_t sa = trigger || ia.kind != ProxyKind::Body ? ca : ia.ownerBody;
  uint32_t sb = trigger || ib.kind != ProxyKind::Body ? cb : ib.ownerBody;
  // Both ends belong to the same side, so there is no pair to report.
  if (sa == sb) return false;
  // The smaller side number is always the low one, whichever order Bullet used. With sides 7 and
  // 3, flip is true and the second object's collider becomes low. Without this the same pair could
  // get two different keys in two steps.
  flip = sb < sa;
  key = PairKey(sa, sb);
  low = flip ? cb : ca;
  high = flip ? ca : cb;
  return true;
}

}  // namespace

// Fills only the two "new" lists; the lists of the previous step stay as they were for Update to
// compare against.
void Contacts::Collect(btCollisionDispatcher& dispatcher) {
  _triggersNew.clear();
  _solidsNew.clear();
  int count = dispatcher.getNumManifolds();
  for (int i = 0; i < count; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int n = m->getNumContacts();
    // Bullet keeps a manifold while two bounding boxes overlap, so one without points is not a
    // touch.
    if (n == 0) continue;
    auto* ia = static_cast<const ProxyInfo*>(m->getBody0()->getUserPointer());
    auto* ib = static_cast<const ProxyInfo*>(m->getBody1()->getUserPointer());
    if (!ia || !ib) continue;
    bool trigger = ia->kind == ProxyKind::Trigger || ib->kind == ProxyKind::Trigger;
    // Two plain objects make one pair whatever the points; a body's points name its boxes.
    bool single = ia->kind != ProxyKind::Body && ib->kind != ProxyKind::Body;
    uint64_t lastKey = 0;
    uint32_t lastLow = 0, lastHigh = 0;
    for (int j = 0; j < (single ? 1 : n); ++j) {
      uint64_t key;
      uint32_t low, high;
      bool flip;
      if (!PointPair(*ia, *ib, m->getContactPoint(j), trigger, key, low, high, flip)) continue;
      // Neighbouring points often name the same colliders; dropping repeats here keeps the lists
      // short before sorting. Repeats further apart are removed by SortUnique.
      if (key == lastKey && low == lastLow && high == lastHigh) continue;
      lastKey = key;
      lastLow = low;
      lastHigh = high;
      if (trigger)
        _triggersNew.push_back(key);
      else
        _solidsNew.push_back(SolidTouch{key, low, high});
    }
  }
  SortUnique(_triggersNew);
  SortUnique(_solidsNew);
}

void Contacts::Update(World& world, btCollisionDispatcher& dispatcher) {
  Collect(dispatcher);
  UniqueKeys(_solids, _keysOld);
  UniqueKeys(_solidsNew, _keysNew);
  // Only pair keys are compared, not the colliders within them: a body that rolls from one of its
  // boxes to another on the same floor sends nothing.
  if (_triggersNew == _triggers && _keysNew == _keysOld) {
    // Nothing began or ended: keep the new touches (which boxes touch may change) and go.
    _solids.swap(_solidsNew);
    return;
  }

  // Resolve every notification before any game code runs.
  std::vector<CollisionEvent> collisions;
  std::vector<TriggerEvent> triggers;
  _left.clear();
  // Keys held before but not now. Old {3, 5, 9} against new {5, 7} leaves {3, 9} here, and the
  // reverse difference further down gives {7} as entered.
  std::set_difference(_keysOld.begin(), _keysOld.end(), _keysNew.begin(), _keysNew.end(),
                      std::back_inserter(_left));
  for (uint64_t key : _left) {
    // Exits read the previous step's touches, since the new list no longer has this key. Their
    // contact list stays empty.
    auto lo = std::lower_bound(_solids.begin(), _solids.end(), SolidTouch{key, 0, 0});
    auto hi = lo;
    while (hi != _solids.end() && hi->key == key) ++hi;
    collisions.push_back(MakeCollision(world, false, key, lo, hi));
  }
  _left.clear();
  std::set_difference(_triggers.begin(), _triggers.end(), _triggersNew.begin(), _triggersNew.end(),
                      std::back_inserter(_left));
  for (uint64_t key : _left) triggers.push_back(MakeTrigger(world, false, key));

  _entered.clear();
  std::set_difference(_keysNew.begin(), _keysNew.end(), _keysOld.begin(), _keysOld.end(),
                      std::back_inserter(_entered));
  if (!_entered.empty()) {
    // Enter events follow the exits in the same order as _entered, so a key's place in _entered
    // plus this offset finds its event. With two exits, the third entered key is event 4.
    size_t first = collisions.size();
    for (uint64_t key : _entered) {
      auto lo = std::lower_bound(_solidsNew.begin(), _solidsNew.end(), SolidTouch{key, 0, 0});
      auto hi = lo;
      while (hi != _solidsNew.end() && hi->key == key) ++hi;
      collisions.push_back(MakeCollision(world, true, key, lo, hi));
    }
    // The contact points of the pairs that began, read from the manifolds once more.
    int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      auto* ia = static_cast<const ProxyInfo*>(m->getBody0()->getUserPointer());
      auto* ib = static_cast<const ProxyInfo*>(m->getBody1()->getUserPointer());
      if (!ia || !ib || ia->kind == ProxyKind::Trigger || ib->kind == ProxyKind::Trigger) continue;
      for (int j = 0; j < m->getNumContacts(); ++j) {
        const btManifoldPoint& mp = m->getContactPoint(j);
        uint64_t key;
        uint32_t low, high;
        bool flip;
        if (!PointPair(*ia, *ib, mp, false, key, low, high, flip)) continue;
        // Points of pairs that were already touching are skipped; only new pairs get contact
        // points.
        auto at = std::lower_bound(_entered.begin(), _entered.end(), key);
        if (at == _entered.end() || *at != key) continue;
        CollisionEvent& e = collisions[first + static_cast<size_t>(at - _entered.begin())];
        ContactPoint cp;
        // Bullet gives one point on each surface; the midpoint is reported.
        cp.point = ToGlm((mp.getPositionWorldOnA() + mp.getPositionWorldOnB()) * btScalar(0.5));
        // Bullet's normal points from the manifold's second object to its first.
        glm::vec3 normal = ToGlm(mp.m_normalWorldOnB);
        // In the low side's view the normal points from the high side towards the low one. It is
        // reversed when Bullet's first object is the high side.
        cp.normal = flip ? -normal : normal;
        cp.separation = mp.getDistance();
        if (ColliderRec* a = world.FindCollider(low)) cp.thisCollider = a->collider;
        if (ColliderRec* b = world.FindCollider(high)) cp.otherCollider = b->collider;
        e.contacts.push_back(cp);
      }
    }
  }
  _entered.clear();
  std::set_difference(_triggersNew.begin(), _triggersNew.end(), _triggers.begin(), _triggers.end(),
                      std::back_inserter(_entered));
  for (uint64_t key : _entered) triggers.push_back(MakeTrigger(world, true, key));

  // The new state goes in before any handler runs. The checks below then see the current pairs,
  // including those a handler ends through a leaving collider or body. From here on only the local
  // event lists are walked, not the member lists.
  _triggers.swap(_triggersNew);
  _solids.swap(_solidsNew);

  // Exits first, then enters. Game code may change the world between two notifications: an
  // enter is sent only while its pair still touches, and never about an object that is gone.
  auto sendCollision = [this](const CollisionEvent& e) {
    if (e.enter && !SolidKeyPresent(_solids, e.key)) return;
    if (!e.low.first || !e.high.first) return;
    Collision forLow = ViewFrom(e.low, e.high, e.contacts, false);
    Deliver(e.low.receivers, [&](Component& c) {
      e.enter ? c.OnCollisionEnter(forLow) : c.OnCollisionExit(forLow);
    });
    // Tested again because the low side's handlers may have ended the pair or destroyed a
    // collider; the high side then hears nothing of it.
    if (e.enter && !SolidKeyPresent(_solids, e.key)) return;
    if (!e.low.first || !e.high.first) return;
    Collision forHigh = ViewFrom(e.high, e.low, e.contacts, true);
    Deliver(e.high.receivers, [&](Component& c) {
      e.enter ? c.OnCollisionEnter(forHigh) : c.OnCollisionExit(forHigh);
    });
  };
  auto sendTrigger = [this](const TriggerEvent& e) {
    for (int side = 0; side < 2; ++side) {
      if (e.enter && !SortedContains(_triggers, e.key)) return;
      Collider* self = (side == 0 ? e.low : e.high).Get();
      Collider* other = (side == 0 ? e.high : e.low).Get();
      if (!self || !other) return;
      Deliver(side == 0 ? e.lowReceivers : e.highReceivers, [&](Component& c) {
        // Looked up for each call, as an earlier component in this same delivery may have
        // destroyed the other collider.
        if (Collider* o = (side == 0 ? e.high : e.low).Get())
          e.enter ? c.OnTriggerEnter(*o) : c.OnTriggerExit(*o);
      });
    }
  };
  for (auto& e : collisions)
    if (!e.enter) sendCollision(e);
  for (auto& e : triggers)
    if (!e.enter) sendTrigger(e);
  for (auto& e : collisions)
    if (e.enter) sendCollision(e);
  for (auto& e : triggers)
    if (e.enter) sendTrigger(e);
}

// The collider must still be known to the world when this is called, because the events find it by
// id. Events are built first, then the touches are erased, then handlers run, so a handler that
// changes the world finds these pairs already gone.
void Contacts::ColliderLeaving(World& world, const ColliderRec& leaving) {
  uint32_t id = leaving.id;
  std::vector<TriggerEvent> triggers;
  for (uint64_t key : _triggers)
    if (KeyLow(key) == id || KeyHigh(key) == id) triggers.push_back(MakeTrigger(world, false, key));
  _triggers.erase(std::remove_if(_triggers.begin(), _triggers.end(),
                                 [id](uint64_t k) { return KeyLow(k) == id || KeyHigh(k) == id; }),
                  _triggers.end());

  std::vector<CollisionEvent> collisions;
  auto involves = [id](const SolidTouch& t) { return t.colA == id || t.colB == id; };
  for (auto lo = _solids.begin(); lo != _solids.end();) {
    auto hi = lo;
    // Of the touches (2, 8) and (3, 8), collider 2 leaving gives both hit and rest, so the pair
    // lives on through 3. Collider 8 leaving gives hit alone, and the pair ends.
    bool hit = false, rest = false;
    while (hi != _solids.end() && hi->key == lo->key) {
      (involves(*hi) ? hit : rest) = true;
      ++hi;
    }
    // The pair ends when this was its last touching collider on that side.
    if (hit && !rest) collisions.push_back(MakeCollision(world, false, lo->key, lo, hi));
    lo = hi;
  }
  // Removes the collider's touches from surviving pairs too. remove_if keeps the order of what
  // stays, so the list remains sorted.
  _solids.erase(std::remove_if(_solids.begin(), _solids.end(), involves), _solids.end());
  if (triggers.empty() && collisions.empty()) return;

  for (auto& e : collisions) {
    Collision forLow = ViewFrom(e.low, e.high, {}, false);
    Collision forHigh = ViewFrom(e.high, e.low, {}, true);
    if (e.low.first && e.high.first) Deliver(e.low.receivers, [&](Component& c) { c.OnCollisionExit(forLow); });
    if (e.low.first && e.high.first) Deliver(e.high.receivers, [&](Component& c) { c.OnCollisionExit(forHigh); });
  }
  for (auto& e : triggers) {
    if (e.low && e.high) Deliver(e.lowReceivers, [&](Component& c) { if (e.high) c.OnTriggerExit(*e.high); });
    if (e.low && e.high) Deliver(e.highReceivers, [&](Component& c) { if (e.low) c.OnTriggerExit(*e.low); });
  }
}

// Ends each solid pair with this body on one side, whichever colliders touch. Trigger pairs are
// keyed by colliders, not bodies, so they are left alone here.
void Contacts::BodyLeaving(World& world, const BodyRec& leaving) {
  uint32_t id = leaving.id;
  auto ofBody = [id](const SolidTouch& t) { return KeyLow(t.key) == id || KeyHigh(t.key) == id; };
  std::vector<CollisionEvent> collisions;
  for (auto lo = _solids.begin(); lo != _solids.end();) {
    auto hi = lo;
    while (hi != _solids.end() && hi->key == lo->key) ++hi;
    // Touches of one key stand together and share both sides, so testing the first decides for the
    // whole run.
    if (ofBody(*lo)) collisions.push_back(MakeCollision(world, false, lo->key, lo, hi));
    lo = hi;
  }
  _solids.erase(std::remove_if(_solids.begin(), _solids.end(), ofBody), _solids.end());
  for (auto& e : collisions) {
    Collision forLow = ViewFrom(e.low, e.high, {}, false);
    Collision forHigh = ViewFrom(e.high, e.low, {}, true);
    if (e.low.first && e.high.first) Deliver(e.low.receivers, [&](Component& c) { c.OnCollisionExit(forLow); });
    if (e.low.first && e.high.first) Deliver(e.high.receivers, [&](Component& c) { c.OnCollisionExit(forHigh); });
  }
}

// Drops the collider's trigger pairs and touches with no exits. A solid pair held up by other
// colliders of the same side remains.
void Contacts::Forget(const ColliderRec& c) {
  uint32_t id = c.id;
  _triggers.erase(std::remove_if(_triggers.begin(), _triggers.end(),
                                 [id](uint64_t k) { return KeyLow(k) == id || KeyHigh(k) == id; }),
                  _triggers.end());
  _solids.erase(std::remove_if(_solids.begin(), _solids.end(),
                               [id](const SolidTouch& t) { return t.colA == id || t.colB == id; }),
                _solids.end());
}

// Drops only solid pairs, since a body's id does not occur in trigger keys.
void Contacts::Forget(const BodyRec& b) {
  uint32_t id = b.id;
  _solids.erase(std::remove_if(_solids.begin(), _solids.end(),
                               [id](const SolidTouch& t) {
                                 return KeyLow(t.key) == id || KeyHigh(t.key) == id;
                               }),
                _solids.end());
}

void Contacts::Clear() {
  _triggers.clear();
  _triggersNew.clear();
  _solids.clear();
  _solidsNew.clear();
}

size_t Contacts::PairCount() const {
  size_t keys = 0;
  // Counts runs of equal keys, so a pair touching through three colliders counts once; each
  // trigger pair adds one.
  for (size_t i = 0; i < _solids.size(); ++i)
    if (i == 0 || _solids[i].key != _solids[i - 1].key) ++keys;
  return keys + _triggers.size();
}

}  // namespace runtime::physics_detail
