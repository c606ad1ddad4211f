/*
 * Does box arithmetic by turning centre and half size into corners and, when a box grows, back
 * again through SetMinMax.
 */
#include "runtime/physics/Bounds.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace runtime {

// Needs lo <= hi on each axis: swapped corners give negative extents, and Contains then rejects
// every point.
void Bounds::SetMinMax(const glm::vec3& lo, const glm::vec3& hi) {
  center = (lo + hi) * 0.5f;
  extents = (hi - lo) * 0.5f;
}

bool Bounds::Contains(const glm::vec3& p) const {
  glm::vec3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

// Boxes that only share a face, edge or corner count as intersecting.
bool Bounds::Intersects(const Bounds& o) const {
  glm::vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z &&
         a1.z >= b0.z;
}

glm::vec3 Bounds::ClosestPoint(const glm::vec3& p) const { return glm::clamp(p, min(), max()); }

// Zero inside the box. For a box from -1 to 1 on each axis, (5, 0, 0) clamps to (1, 0, 0) and
// gives 16.
float Bounds::SqrDistance(const glm::vec3& p) const {
  glm::vec3 d = p - ClosestPoint(p);
  return glm::dot(d, d);
}

// A default Bounds is a single point at the origin, so growing one keeps the origin inside.
void Bounds::Encapsulate(const glm::vec3& p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }

void Bounds::Encapsulate(const Bounds& o) {
  SetMinMax(glm::min(min(), o.min()), glm::max(max(), o.max()));
}

}  // namespace runtime
