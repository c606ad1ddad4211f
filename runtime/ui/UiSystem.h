#pragma once
// UiSystem: the frame loop's UI step. At the input step it lays out every canvas (placement,
// anchors, layout groups) and sends this frame's pointer events to the topmost raycast targets;
// at draw time it hands the canvases to the render system. Add it after the input system and the
// render system.
#include <vector>

#include <glm/vec2.hpp>

#include "runtime/core/Scene.h"
#include "runtime/input/Input.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/ui/PointerEvents.h"

namespace runtime {

class Canvas;

class Graphic;

class UiSystem final : public SceneSystem, public DrawSource {
public:
  explicit UiSystem(RenderSystem* render = nullptr);
  ~UiSystem() override;

  void OnInput(Scene& scene) override;
  void CollectDraw(DrawList& list) override;

  // Every raycast target under a screen point, topmost first.
  static std::vector<RaycastResult> RaycastAll(glm::vec2 screen);
  // The press being followed (for tests and tools).
  const PointerEventData& pointer() const { return _pointer; }

private:
  void ProcessSample(PointerPhase phase, glm::vec2 position);
  void UpdateHover(GameObject* hit);
  RenderSystem* _render;
  PointerEventData _pointer;
  bool _down = false;
  std::vector<Canvas*> _drawCanvases;  // kept between frames
};

}  // namespace runtime
