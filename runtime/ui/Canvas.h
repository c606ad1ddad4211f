#pragma once
// Canvas: the root of a UI tree. Its rectangle is the reference resolution (1080 x 1920, portrait)
// scaled to fit the screen, then drawn
//   - over everything, in screen pixels (ScreenSpaceOverlay: world positions are screen pixels),
//   - or in front of a camera at planeDistance (ScreenSpaceCamera: the UI lives in world space and
//     screen points go through that camera),
//   - or as a plane placed in the world by its node (WorldSpace).
// Canvases draw in increasing sortingOrder; within one, later nodes draw over earlier ones.
// A Canvas below another canvas only groups its nodes.
#include <vector>

#include <glm/vec2.hpp>

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace runtime {

class Camera;

enum class CanvasRenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas final : public Component {
public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;
  float planeDistance = 100.0f;
  int32_t sortingOrder = 0;
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  float matchWidthOrHeight = 0.5f;  // 0: scale by width, 1: by height

  // Screen pixels per canvas unit.
  float scaleFactor() const;
  bool isRootCanvas() const;
  Canvas* rootCanvas();
  // The camera screen points go through: none for an overlay (or a camera canvas without camera).
  const Camera* eventCamera() const;
  // The mode in effect (a camera canvas with no camera draws as an overlay).
  CanvasRenderMode effectiveMode() const;

  // Places the canvas node for the current screen and camera.
  void UpdatePlacement();
  // Brings every canvas, rectangle and layout up to date now (the UI does this each frame; call
  // it to read positions right after changing the UI).
  static void ForceUpdateCanvases();
  // Enabled root canvases of the current scene, by sortingOrder.
  static std::vector<Canvas*> RootCanvases();
  // The same into a list the caller keeps (so a frame need not allocate one).
  static void RootCanvases(std::vector<Canvas*>& out);

  void Reflect(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
};

// CanvasGroup: fades, disables or lets clicks through a whole subtree.
class CanvasGroup final : public Component {
public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  void Reflect(Fields& f) override;
};

// RectMask2D: nothing under this node draws or takes the pointer outside its rectangle.
class RectMask2D final : public Component {
public:
  void Reflect(Fields& f) override {}
};

class RectTransform;
// Its RectTransform, added when missing (UI components need one).
RectTransform& EnsureRectTransform(GameObject& go);

}  // namespace runtime
