/*
 * Keeps a box's local centre and size valid and turns them into the boxes that physics and queries
 * use. Values from code and from content both pass through the setters, which check them, store
 * them and call Changed so that the world hears of it. The stored size therefore has finite edges
 * of at least kMinSize, and localBox can use it unchecked.
 */
#include "runtime/physics/BoxCollider.h"

#include <cmath>
#include <sstream>

#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"

namespace runtime {
namespace {

std::string Text(const glm::vec3& v) {
  std::ostringstream s;
  s << "(" << v.x << ", " << v.y << ", " << v.z << ")";
  return s.str();
}

// A usable size: every edge finite and at least kMinSize. One error line when it had to change.
glm::vec3 CheckedSize(const glm::vec3& size, const Component& owner) {
  // Works edge by edge: (-2, 0, NaN) becomes (2, 0.001, 1). The original is kept for the log line.
  glm::vec3 out = size;
  bool bad = false;
  for (int i = 0; i < 3; ++i) {
    if (!std::isfinite(out[i])) {
      out[i] = 1.0f;
      bad = true;
    } else if (out[i] < BoxCollider::kMinSize) {
      out[i] = std::max(std::abs(out[i]), BoxCollider::kMinSize);
      bad = true;
    }
  }
  if (bad)
    Log::Error("physics: box collider '" + owner.gameObject().name() + "' has size " + Text(size) +
               "; every edge must be above zero, using " + Text(out));
  return out;
}

}  // namespace

// A bad centre is refused and the old one kept, unlike a bad size, which SetSize repairs.
void BoxCollider::SetCenter(const glm::vec3& center) {
  if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(center.z)) {
    Log::Error("physics: box collider '" + gameObject().name() + "' was given centre " + Text(center) +
               "; it stays " + Text(_center));
    return;
  }
  _center = center;
  Changed();
}

void BoxCollider::SetSize(const glm::vec3& size) {
  _size = CheckedSize(size, *this);
  Changed();
}

OrientedBox BoxCollider::localBox() const {
  OrientedBox b;
  b.center = _center;
  b.halfExtents = _size * 0.5f;
  return b;
}

OrientedBox BoxCollider::worldBox() const {
  const Transform& t = transform();
  OrientedBox b;
  b.center = t.TransformPoint(_center);
  b.rotation = t.rotation();
  // A mirrored node has a negative scale, so the product is made positive: size 2 at scale -3
  // gives a half size of 3. The floor is halved too, because these are half edges.
  b.halfExtents = glm::max(glm::abs(_size * t.lossyScale()) * 0.5f, glm::vec3(kMinSize * 0.5f));
  return b;
}

void BoxCollider::Reflect(Fields& f) {
  Collider::Reflect(f);
  // Fields works on copies, so a value read from content reaches the members through the setters'
  // checks, and an unchanged value causes no rebuild.
  glm::vec3 center = _center, size = _size;
  f("center", center);
  f("size", size);
  if (f.IsReading()) {
    if (center != _center) SetCenter(center);
    if (size != _size) SetSize(size);
  }
}

}  // namespace runtime
