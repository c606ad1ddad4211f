#pragma once
// Bounds: an axis-aligned box in world space (a collider's `bounds`), by centre and half size.
#include <glm/vec3.hpp>

namespace runtime {

struct Bounds {
  glm::vec3 center{0.0f};
  glm::vec3 extents{0.0f};  // half the size on each axis

  Bounds() = default;
  // From the centre and the full size, as content writes boxes.
  Bounds(const glm::vec3& centre, const glm::vec3& size) : center(centre), extents(size * 0.5f) {}

  glm::vec3 size() const { return extents * 2.0f; }
  glm::vec3 min() const { return center - extents; }
  glm::vec3 max() const { return center + extents; }
  void SetMinMax(const glm::vec3& lo, const glm::vec3& hi);

  bool Contains(const glm::vec3& point) const;
  bool Intersects(const Bounds& other) const;
  // The point inside the box nearest to `point` (the point itself when inside).
  glm::vec3 ClosestPoint(const glm::vec3& point) const;
  float SqrDistance(const glm::vec3& point) const;
  // Grows the box to take in a point or another box.
  void Encapsulate(const glm::vec3& point);
  void Encapsulate(const Bounds& other);
};

}  // namespace runtime
