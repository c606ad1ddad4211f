#pragma once
// Camera: looks down its node's forward (+z) axis, perspective or orthographic, into a viewport
// of the screen. Screen points are pixels from the bottom-left of the game view (y up); the z of a
// screen point is the distance in front of the camera, in world units.
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "runtime/core/Component.h"
#include "runtime/core/Ray.h"

namespace runtime {

enum class CameraClear { SolidColor = 0, Depth = 1, Nothing = 2 };

class Camera final : public Component {
public:
  bool orthographic = false;
  float fieldOfView = 60.0f;       // vertical, degrees
  float orthographicSize = 5.0f;   // half the view height, world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  glm::vec4 rect{0, 0, 1, 1};      // viewport: x, y, width, height as parts of the screen
  float depth = 0;                 // cameras draw in increasing depth
  CameraClear clearFlags = CameraClear::SolidColor;
  glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  int32_t cullingMask = -1;        // layers this camera draws
  bool isMain = false;             // the scene's main camera (Camera::main())

  // The active main camera: the first one marked isMain, else the first active camera; none
  // when the scene has no active camera.
  static Camera* main();
  // Every active, enabled camera, in drawing order (by depth).
  static std::vector<Camera*> allCameras();

  // The viewport in pixels: x, y, width, height.
  glm::vec4 pixelRect() const;
  float aspect() const;
  glm::mat4 worldToCameraMatrix() const;
  glm::mat4 projectionMatrix() const;

  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  // The ray from the near plane through a screen point (z is ignored).
  Ray ScreenPointToRay(const glm::vec2& screen) const;
  Ray ScreenPointToRay(const glm::vec3& screen) const { return ScreenPointToRay(glm::vec2(screen)); }

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace runtime
