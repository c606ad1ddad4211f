#pragma once
// DragController: on the board's control area (a full-screen catcher under the HUD). A press or a
// drag takes hold of the waiting hero car and moves it to the x under the finger; lifting the
// finger launches it.
#include <glm/vec2.hpp>

#include "runtime/core/Component.h"
#include "runtime/ui/PointerEvents.h"

namespace GameLogic {

class DragController final : public runtime::Component,
                             public runtime::IPointerDownHandler,
                             public runtime::IDragHandler,
                             public runtime::IPointerUpHandler {
public:
  void OnPointerDown(runtime::PointerEventData& e) override;
  void OnDrag(runtime::PointerEventData& e) override;
  void OnPointerUp(runtime::PointerEventData& e) override;

  // The same steps for a screen point, for scripted players and tests.
  void PointerDown(const glm::vec2& screen);
  void Drag(const glm::vec2& screen);
  void PointerUp();

private:
  void FollowFinger(const glm::vec2& screen);
};

}  // namespace GameLogic
