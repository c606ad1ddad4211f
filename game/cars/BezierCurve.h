#pragma once
// The quadratic curve a merged car jumps along, and the component that holds its three points.
#include <algorithm>
#include <array>

#include <glm/vec3.hpp>

#include "runtime/core/Component.h"

namespace GameLogic {

struct BezierCurve {
  // t clamped to [0, 1]: (1-t)^2 p0 + 2 (1-t) t p1 + t^2 p2.
  static glm::vec3 GetPoint(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const float u = 1.0f - t;
    return u * u * p0 + 2.0f * u * t * p1 + t * t * p2;
  }
};

class BezierCurveNoTransformPoint final : public runtime::Component {
public:
  std::array<glm::vec3, 3> points{glm::vec3(1, 0, 0), glm::vec3(2, 0, 0), glm::vec3(3, 0, 0)};
  glm::vec3 GetPoint(float t) const { return BezierCurve::GetPoint(points[0], points[1], points[2], t); }
};

}  // namespace GameLogic
