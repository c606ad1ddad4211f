#pragma once
// Slider: a value between minValue and maxValue (0..1 by default), always kept in range; the fill
// rectangle spans the part up to the value and the handle sits at it. Dragging on it sets it.
#include "runtime/ui/Selectable.h"
#include "runtime/ui/UiEvent.h"

namespace runtime {

class RectTransform;

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider final : public Selectable, public IDragHandler, public IInitializePotentialDragHandler {
public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  UiEvent<float> onValueChanged;

  float value() const { return _value; }
  // Clamps into range (and rounds with wholeNumbers); listeners hear of a change.
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float normalizedValue() const;
  void SetNormalizedValue(float n);

  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnInitializePotentialDrag(PointerEventData& e) override { e.used = false; }
  void Reflect(Fields& f) override;
  void OnEnable() override;

private:
  void Set(float v, bool notify);
  float Clamp(float v) const;
  void UpdateVisuals();
  void UpdateDrag(const PointerEventData& e);
  float _value = 0.0f;
};

}  // namespace runtime
