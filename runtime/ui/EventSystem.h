#pragma once
// EventSystem: the scene's settings for pointer events (how far a press must move to become a
// drag) and the selected control (the focused input field). The UI system does the work each
// frame; with no EventSystem in the scene it uses these defaults.
#include <vector>

#include <glm/vec2.hpp>

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"
#include "runtime/ui/PointerEvents.h"

namespace runtime {

class EventSystem final : public Component {
public:
  int32_t pixelDragThreshold = 10;

  static EventSystem* current();
  // The selected node (the focused input field), shared by the whole scene.
  static GameObject* currentSelectedGameObject();
  // Selects a node (deselecting the one before); none clears the selection.
  static void SetSelectedGameObject(GameObject* go);
  // Every raycast target under a screen point, topmost first.
  static std::vector<RaycastResult> RaycastAll(glm::vec2 screen);
  // True when the pointer is over a UI raycast target.
  static bool IsPointerOverGameObject();

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace runtime
