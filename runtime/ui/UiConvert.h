#pragma once
// Conversions between screen points, UI rectangles and the world. `camera` is the canvas's event
// camera: none for an overlay canvas, whose world positions are screen pixels.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace runtime {

class Camera;
class RectTransform;

namespace RectTransformUtility {
// A world point on the screen (through the camera, or as it stands for an overlay).
glm::vec2 WorldToScreenPoint(const Camera* camera, const glm::vec3& world);
// The world point on the rectangle's plane under a screen point; false when the ray misses it.
bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, const glm::vec2& screen,
                                        const Camera* camera, glm::vec3& world);
// The same point in the rectangle's local units (around its pivot).
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const glm::vec2& screen,
                                        const Camera* camera, glm::vec2& local);
bool RectangleContainsScreenPoint(const RectTransform& rect, const glm::vec2& screen,
                                  const Camera* camera);
}  // namespace RectTransformUtility

// The camera that screen points of this UI node go through (its root canvas's event camera).
const Camera* EventCameraOf(const RectTransform& rect);

}  // namespace runtime
