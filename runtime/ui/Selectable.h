#pragma once
// Selectable: the base of the controls (button, toggle, slider, input field): interactable, and
// the colour-tint transition of its target graphic (normal, highlighted under the mouse, pressed,
// disabled), faded over fadeDuration.
#include <glm/vec4.hpp>

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"
#include "runtime/ui/PointerEvents.h"

namespace runtime {

class Graphic;

enum class Transition { None = 0, ColorTint = 1 };

struct ColorBlock {
  glm::vec4 normalColor{1.0f};
  glm::vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;
  void Reflect(Fields& f);
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
  bool interactable = true;
  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;

  // Interactable here and in every canvas group above.
  bool IsInteractable() const;
  bool isPressed() const { return _pointerDown && _pointerInside; }
  bool isHighlighted() const { return _pointerInside; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

  void Reflect(Fields& f) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

protected:
  void ApplyTransition(bool instant);
  bool _pointerDown = false;
  bool _pointerInside = false;
};

}  // namespace runtime
