/*
 * Finds where a screen point falls on a UI rectangle by casting a ray at the rectangle's plane.
 * The containment test builds on the local conversion, which builds on the world one, so a failed
 * ray cast makes all three return false. Without a camera, world x and y are taken as screen
 * pixels.
 */
#include "runtime/ui/UiConvert.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"

namespace runtime {
namespace RectTransformUtility {

glm::vec2 WorldToScreenPoint(const Camera* camera, const glm::vec3& world) {
  if (!camera) return glm::vec2(world);
  return glm::vec2(camera->WorldToScreenPoint(world));
}

bool ScreenPointToWorldPointInRectangle(const RectTransform& rect, const glm::vec2& screen,
                                        const Camera* camera, glm::vec3& world) {
  const Transform& t = rect.transform();
  glm::vec3 origin, dir;
  if (camera) {
    Ray ray = camera->ScreenPointToRay(screen);
    origin = ray.origin;
    dir = ray.direction;
  } else {
    origin = glm::vec3(screen, -1000.0f);
    dir = glm::vec3(0, 0, 1);
  }
  glm::vec3 normal = t.rotation() * glm::vec3(0, 0, 1);
  float denom = glm::dot(dir, normal);
  // A ray almost parallel to the plane has a dot product near zero, and dividing by it would give
  // a huge or infinite distance.
  if (std::abs(denom) < 1e-8f) return false;
  float d = glm::dot(t.position() - origin, normal) / denom;
  // A negative distance puts the plane behind the camera's ray; without a camera it is accepted.
  if (camera && d < 0) return false;
  world = origin + dir * d;
  return true;
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, const glm::vec2& screen,
                                        const Camera* camera, glm::vec2& local) {
  glm::vec3 w;
  if (!ScreenPointToWorldPointInRectangle(rect, screen, camera, w)) return false;
  local = glm::vec2(rect.transform().InverseTransformPoint(w));
  return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rect, const glm::vec2& screen, const Camera* camera) {
  glm::vec2 local;
  if (!ScreenPointToLocalPointInRectangle(rect, screen, camera, local)) return false;
  return rect.rect().Contains(local);
}

}  // namespace RectTransformUtility

const Camera* EventCameraOf(const RectTransform& rect) {
  Canvas* root = nullptr;
  // The walk does not stop at the first canvas, so the outermost one wins over nested ones.
  for (Transform* t = &rect.transform(); t; t = t->parent())
    if (auto* c = t->gameObject().GetComponent<Canvas>()) root = c;
  return root ? root->eventCamera() : nullptr;
}

}  // namespace runtime
