#pragma once
// Signed distances of simple shapes (negative inside, in pixels) for Picture::FillShape.
// Points are in picture pixels, y down.
#include <functional>
#include <vector>

#include <glm/vec2.hpp>

namespace content {

using Shape = std::function<float(glm::vec2)>;

Shape Circle(glm::vec2 centre, float radius);
// A rectangle from `min` to `max` with corners rounded by `radius`.
Shape RoundedRect(glm::vec2 min, glm::vec2 max, float radius);
// A star with `points` tips between an outer and an inner radius, one tip straight up.
Shape Star(glm::vec2 centre, float outerRadius, float innerRadius, int points = 5);
// The band of `thickness` around the shape's edge (an outline).
Shape Outline(Shape shape, float thickness);
// The shape grown (positive) or shrunk (negative) by `amount` pixels.
Shape Grow(Shape shape, float amount);
Shape Union(Shape a, Shape b);
Shape Subtract(Shape a, Shape b);
// A thick line segment with round ends.
Shape Segment(glm::vec2 a, glm::vec2 b, float thickness);
// A convex or concave polygon (points in order).
Shape Polygon(std::vector<glm::vec2> points);

}  // namespace content
