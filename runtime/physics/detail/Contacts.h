#pragma once
// Contacts: which colliders touch, step to step, and the notifications that follow.
//
// After each step the dispatcher's manifolds are walked; a pair counts as touching while its
// manifold holds contact points. Trigger pairs are kept per pair of colliders; contacts between
// solid colliders per pair of "sides" (a body, or a static collider), so two cars that touch with
// several boxes still make one contact. The new sets are compared with the previous step's:
// pairs that appear send enters, pairs that went send exits. A collider or body that leaves the
// world sends the exits of its pairs at once, while it still exists, so no notification ever
// names an object that is gone.
#include <cstddef>
#include <cstdint>
#include <vector>

class btCollisionDispatcher;

namespace runtime::physics_detail {

class World;
struct ColliderRec;
struct BodyRec;

class Contacts {
public:
  // Walks the manifolds after a step and sends the notifications.
  void Update(World& world, btCollisionDispatcher& dispatcher);
  // Exits for every pair of a collider or body leaving the world, sent now.
  void ColliderLeaving(World& world, const ColliderRec& c);
  void BodyLeaving(World& world, const BodyRec& b);
  // Drops the pairs without a word (the object is past notifying).
  void Forget(const ColliderRec& c);
  void Forget(const BodyRec& b);
  void Clear();
  size_t PairCount() const;

  // One pair of touching solid colliders, under the key of their sides.
  struct SolidTouch {
    uint64_t key;
    uint32_t colA;
    uint32_t colB;
    bool operator<(const SolidTouch& o) const {
      return key != o.key ? key < o.key : colA != o.colA ? colA < o.colA : colB < o.colB;
    }
    bool operator==(const SolidTouch& o) const {
      return key == o.key && colA == o.colA && colB == o.colB;
    }
  };

private:
  void Collect(btCollisionDispatcher& dispatcher);

  std::vector<uint64_t> _triggers;        // touching trigger pairs, sorted
  std::vector<uint64_t> _triggersNew;
  std::vector<SolidTouch> _solids;        // touching solid collider pairs, sorted
  std::vector<SolidTouch> _solidsNew;
  std::vector<uint64_t> _keysOld, _keysNew, _entered, _left;  // scratch
};

inline uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}
inline uint32_t KeyLow(uint64_t k) { return uint32_t(k >> 32); }
inline uint32_t KeyHigh(uint64_t k) { return uint32_t(k & 0xFFFFFFFFu); }

}  // namespace runtime::physics_detail
