/*
 * Invokes onClick from a pointer click or a direct Press, but only while the button is active,
 * enabled and interactable.
 */
#include "runtime/ui/Button.h"

#include "runtime/core/Fields.h"

namespace runtime {

void Button::Press() {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  onClick.Invoke();
}

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Reflect(Fields& f) {
  Selectable::Reflect(f);
  f("onClick", onClick.persistent);
}

}  // namespace runtime
