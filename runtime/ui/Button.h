#pragma once
// Button: a click (press and release on it) calls onClick's listeners while it is interactable.
#include "runtime/ui/Selectable.h"
#include "runtime/ui/UiEvent.h"

namespace runtime {

class Button final : public Selectable, public IPointerClickHandler {
public:
  UiEvent<> onClick;

  // What a click does (also for tests and the built-in player).
  void Press();
  void OnPointerClick(PointerEventData& e) override;
  void Reflect(Fields& f) override;
};

}  // namespace runtime
