#pragma once
// Pointer events. A component that wants them implements one of these interfaces beside
// runtime::Component:
//   class DragController : public runtime::Component, public runtime::IPointerDownHandler,
//                          public runtime::IDragHandler, public runtime::IPointerUpHandler { ... };
// The event system sends each event to the nearest node, from the topmost hit target up through its
// parents, that has a handler for it.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "runtime/core/GameObject.h"
#include "runtime/core/Ref.h"

namespace runtime {

class Camera;

struct RaycastResult {
  Ref<GameObject> gameObject;
  glm::vec3 worldPosition{0.0f};
  glm::vec2 screenPosition{0.0f};
  const Camera* camera = nullptr;  // the canvas's camera; none for an overlay canvas
  int sortingOrder = 0;
  int depth = 0;                   // drawing order within the canvas (higher is on top)
  bool IsValid() const { return gameObject.Get() != nullptr; }
};

struct PointerEventData {
  glm::vec2 position{0.0f};       // screen pixels, bottom-left origin
  glm::vec2 delta{0.0f};
  glm::vec2 pressPosition{0.0f};
  Ref<GameObject> pointerEnter;   // topmost node under the pointer
  Ref<GameObject> pointerPress;   // node that took the press
  Ref<GameObject> rawPointerPress;
  Ref<GameObject> pointerDrag;    // node that takes drag events
  bool dragging = false;
  bool eligibleForClick = false;
  int clickCount = 0;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;
  bool used = false;
  void Use() { used = true; }
};

class IPointerDownHandler {
public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IPointerEnterHandler {
public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
class IPointerExitHandler {
public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
class IInitializePotentialDragHandler {
public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};
class ISelectHandler {
public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
};
class IDeselectHandler {
public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect() = 0;
};

}  // namespace runtime
