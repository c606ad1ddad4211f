/*
 * Registers cameras while they are enabled, picks the ones to draw with, and converts points
 * between world, viewport and screen. World points go through the view and projection matrices to
 * viewport parts (0 to 1), then through the pixel rectangle to pixels; the way back undoes these
 * steps with plain trigonometry instead of an inverted matrix. Both directions must therefore
 * agree on the field of view, the aspect and the meaning of z, which is depth along the forward
 * axis.
 */
#include "runtime/render/Camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Transform.h"
#include "runtime/render/RenderRegistry.h"
#include "runtime/render/Screen.h"

namespace runtime {

void Camera::Reflect(Fields& f) {
  f("orthographic", orthographic);
  f("fieldOfView", fieldOfView);
  f("orthographicSize", orthographicSize);
  f("nearClipPlane", nearClipPlane);
  f("farClipPlane", farClipPlane);
  f("rect", rect);
  f("depth", depth);
  f("clearFlags", clearFlags);
  f("backgroundColor", backgroundColor);
  f("cullingMask", cullingMask);
  f("isMain", isMain);
}

void Camera::OnEnable() { RenderRegistry::Add(this); }
void Camera::OnDisable() { RenderRegistry::Remove(this); }

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  Scene* scene = Scene::CurrentOrNull();
  // With no current scene the pointer is null and no camera matches, so the list is empty.
  for (Camera* c : RenderRegistry::Cameras())
    if (&c->gameObject().scene() == scene && c->isActiveAndEnabled()) out.push_back(c);
  // The stable sort keeps cameras of equal depth in registry order.
  std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

Camera* Camera::main() {
  Camera* first = nullptr;
  Scene* scene = Scene::CurrentOrNull();
  for (Camera* c : RenderRegistry::Cameras()) {
    if (&c->gameObject().scene() != scene || !c->isActiveAndEnabled()) continue;
    if (c->isMain) return c;
    if (!first) first = c;
  }
  return first;
}

glm::vec4 Camera::pixelRect() const {
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  glm::vec4 r = glm::clamp(rect, glm::vec4(0.0f), glm::vec4(1.0f));
  // The one-pixel minimum keeps aspect() and ScreenToWorldPoint from dividing by zero. On an 800 x
  // 600 screen, rect (0.5, 0, 0.5, 1) gives (400, 0, 400, 600).
  return {r.x * w, r.y * h, std::max(1.0f, r.z * w), std::max(1.0f, r.w * h)};
}

float Camera::aspect() const {
  glm::vec4 p = pixelRect();
  return p.z / p.w;
}

glm::mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // The node's scale is left out, so scaling a camera's node does not distort its view.
  glm::mat4 camToWorld = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(camToWorld);
}

glm::mat4 Camera::projectionMatrix() const {
  // Keeps near above zero and far beyond near; equal planes would divide by zero in either
  // projection.
  float n = std::max(1e-4f, nearClipPlane), fa = std::max(n + 1e-3f, farClipPlane);
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    return glm::orthoLH_NO(-w, w, -h, h, n, fa);
  }
  return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), aspect(), n, fa);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
  glm::vec4 clip = projectionMatrix() * view;
  // In perspective, w equals the view depth, so a point level with the camera would divide by
  // zero. Behind the camera w is negative and x and y come out mirrored; callers can tell by a
  // negative z.
  float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
  return {(clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, view.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  glm::vec3 v = WorldToViewportPoint(world);
  glm::vec4 p = pixelRect();
  return {p.x + v.x * p.z, p.y + v.y * p.w, v.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
  float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f, z = viewport.z;
  glm::vec3 local;
  if (orthographic) {
    local = {nx * orthographicSize * aspect(), ny * orthographicSize, z};
  } else {
    // The same clamp as in projectionMatrix, or the round trip would drift. At 60 degrees and z =
    // 10 the top edge is 10 * tan(30°), about 5.77 units up.
    float t = std::tan(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)) * 0.5f);
    local = {nx * z * t * aspect(), ny * z * t, z};
  }
  const Transform& tr = transform();
  return tr.position() + tr.rotation() * local;
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  glm::vec4 p = pixelRect();
  return ViewportToWorldPoint({(screen.x - p.x) / p.z, (screen.y - p.y) / p.w, screen.z});
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
  // Two depths one unit apart under the same pixel give the direction. In orthographic view their
  // offsets match, so all rays run parallel to forward.
  glm::vec3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
  glm::vec3 farPoint = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane + 1.0f});
  return Ray(nearPoint, farPoint - nearPoint);
}

}  // namespace runtime
