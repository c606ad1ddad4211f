/*
 * Tints a target graphic to match the state of a control. The pointer handlers only set two flags;
 * ApplyTransition turns these and the interactable state into a colour, at once on enabling and as
 * a fade on each update.
 */
#include "runtime/ui/Selectable.h"

#include <algorithm>

#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Graphic.h"

namespace runtime {

void ColorBlock::Reflect(Fields& f) {
  f("normalColor", normalColor);
  f("highlightedColor", highlightedColor);
  f("pressedColor", pressedColor);
  f("disabledColor", disabledColor);
  f("colorMultiplier", colorMultiplier);
  f("fadeDuration", fadeDuration);
}

void Selectable::Reflect(Fields& f) {
  f("interactable", interactable);
  f("transition", transition);
  f.Struct("colors", colors);
  f("targetGraphic", targetGraphic);
}

void Selectable::Awake() {
  EnsureRectTransform(gameObject());
  if (!targetGraphic) targetGraphic = gameObject().GetComponent<Graphic>();
}

void Selectable::OnEnable() { ApplyTransition(true); }

void Selectable::OnDisable() {
  // Cleared so that the control does not come back pressed or highlighted when it is enabled
  // again.
  _pointerDown = _pointerInside = false;
  if (Graphic* g = targetGraphic.Get(); g && transition == Transition::ColorTint) g->SetTint(glm::vec4(1.0f));
}

bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  // The walk starts at this node, so a group on the control itself counts too; disabled groups are
  // passed over.
  for (const Transform* t = &transform(); t; t = t->parent())
    if (auto* g = t->gameObject().GetComponent<CanvasGroup>(); g && g->isActiveAndEnabled() && !g->interactable)
      return false;
  return true;
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (IsInteractable()) _pointerDown = true;
}
void Selectable::OnPointerUp(PointerEventData&) { _pointerDown = false; }
void Selectable::OnPointerEnter(PointerEventData&) { _pointerInside = true; }
void Selectable::OnPointerExit(PointerEventData&) { _pointerInside = false; }

void Selectable::Update() { ApplyTransition(false); }

void Selectable::ApplyTransition(bool instant) {
  Graphic* g = targetGraphic.Get();
  if (!g || transition != Transition::ColorTint) return;
  // Disabled wins over pressed, and pressed over highlighted. A press dragged off the control
  // shows the normal colour until the pointer returns.
  glm::vec4 want = !IsInteractable() ? colors.disabledColor
                   : isPressed()     ? colors.pressedColor
                   : _pointerInside  ? colors.highlightedColor
                                     : colors.normalColor;
  want *= colors.colorMultiplier;
  glm::vec4 cur = g->tint();
  // This also keeps a zero duration out of the division below.
  if (instant || colors.fadeDuration <= 0) {
    g->SetTint(want);
    return;
  }
  float step = Time::deltaTime() / colors.fadeDuration;
  glm::vec4 d = want - cur;
  // Each channel moves by at most one step. With a 0.1 s fade and a 0.02 s frame the step is 0.2,
  // so 1.0 reaches 0.78 by way of 0.8.
  glm::vec4 next = cur + glm::clamp(d, glm::vec4(-step), glm::vec4(step));
  if (next != cur) g->SetTint(next);
}

}  // namespace runtime
