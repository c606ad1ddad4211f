/*
 * Builds each shape as a function that captures its parameters by value and returns the distance
 * for one point. Combined shapes hold copies of their inputs, so they stay usable after those are
 * gone, and a nested shape evaluates its parts again at every point.
 */
#include "content/generator/Shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/geometric.hpp>

namespace content {
namespace {
constexpr float kPi = 3.14159265358979f;
}

Shape Circle(glm::vec2 centre, float radius) {
  return [=](glm::vec2 p) { return glm::length(p - centre) - radius; };
}

Shape RoundedRect(glm::vec2 min, glm::vec2 max, float radius) {
  glm::vec2 centre = (min + max) * 0.5f;
  glm::vec2 half = (max - min) * 0.5f;
  // Capped at half the shorter side, so an oversized radius gives fully round ends.
  float r = std::clamp(radius, 0.0f, std::min(half.x, half.y));
  return [=](glm::vec2 p) {
    glm::vec2 q = glm::abs(p - centre) - half + glm::vec2(r);
    return glm::length(glm::max(q, glm::vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - r;
  };
}

Shape Polygon(std::vector<glm::vec2> v) {
  return [v = std::move(v)](glm::vec2 p) {
    if (v.size() < 3) return 1e9f;
    float d = glm::dot(p - v[0], p - v[0]);
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
      glm::vec2 e = v[j] - v[i];
      glm::vec2 w = p - v[i];
      glm::vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
      d = std::min(d, glm::dot(b, b));
      // Each edge that a level ray from p crosses flips inside; an even count means the point is
      // outside.
      bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
      if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) inside = !inside;
    }
    return (inside ? -1.0f : 1.0f) * std::sqrt(d);
  };
}

Shape Star(glm::vec2 centre, float outerRadius, float innerRadius, int points) {
  points = std::max(3, points);
  std::vector<glm::vec2> v;
  for (int i = 0; i < points * 2; ++i) {
    // With y down, -pi/2 points up. Five points step by 36 degrees, outer and inner in turn.
    float a = -kPi / 2 + i * kPi / points;
    float r = i % 2 == 0 ? outerRadius : innerRadius;
    v.push_back(centre + glm::vec2(std::cos(a), std::sin(a)) * r);
  }
  return Polygon(std::move(v));
}

Shape Outline(Shape shape, float thickness) {
  // The band lies inward from the edge: with thickness 4, distances 0 and -4 give 0, and -2 gives
  // -2.
  return [=](glm::vec2 p) { return std::abs(shape(p) + thickness * 0.5f) - thickness * 0.5f; };
}

Shape Grow(Shape shape, float amount) {
  return [=](glm::vec2 p) { return shape(p) - amount; };
}

Shape Union(Shape a, Shape b) {
  return [=](glm::vec2 p) { return std::min(a(p), b(p)); };
}

Shape Subtract(Shape a, Shape b) {
  return [=](glm::vec2 p) { return std::max(a(p), -b(p)); };
}

Shape Segment(glm::vec2 a, glm::vec2 b, float thickness) {
  return [=](glm::vec2 p) {
    glm::vec2 pa = p - a, ba = b - a;
    // Equal end points would divide by zero; h = 0 makes the segment a disc.
    float h = glm::dot(ba, ba) > 0 ? std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f) : 0.0f;
    return glm::length(pa - ba * h) - thickness * 0.5f;
  };
}

}  // namespace content
