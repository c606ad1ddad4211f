/*
 * Keeps a number within a range and shows it by moving the anchors of the fill and handle
 * rectangles. A press or drag becomes a local point in the sliding area, then a fraction of its
 * length, then a value passed to Set, which clamps it, updates the visuals and tells listeners.
 */
#include "runtime/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UiConvert.h"

namespace runtime {

float Slider::Clamp(float v) const {
  // Sorted because std::clamp needs its low bound first; a range given backwards still works.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // NaN would pass through std::clamp, and as it differs even from itself, Set would report a
  // change every time.
  if (std::isnan(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

float Slider::normalizedValue() const {
  if (std::abs(maxValue - minValue) < 1e-12f) return 0.0f;
  return std::clamp((_value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) { SetValue(minValue + (maxValue - minValue) * n); }

void Slider::Set(float v, bool notify) {
  v = Clamp(v);
  // Compared after clamping, so pushing past an end already reached tells no one. The visuals are
  // updated regardless, since the range and direction are public fields that may have changed.
  bool changed = v != _value;
  _value = v;
  UpdateVisuals();
  if (changed && notify) onValueChanged.Invoke(_value);
}

void Slider::UpdateVisuals() {
  float n = normalizedValue();
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  int axis = vertical ? 1 : 0;
  if (RectTransform* fill = fillRect.Get()) {
    glm::vec2 amin(0.0f), amax(1.0f);
    // At 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed.
    if (reverse) amin[axis] = 1.0f - n;
    else amax[axis] = n;
    fill->SetAnchors(amin, amax);
  }
  if (RectTransform* handle = handleRect.Get()) {
    glm::vec2 amin(0.0f), amax(1.0f);
    amin[axis] = amax[axis] = reverse ? 1.0f - n : n;
    handle->SetAnchors(amin, amax);
  }
}

void Slider::UpdateDrag(const PointerEventData& e) {
  if (!IsInteractable()) return;
  // The handle's parent comes first, then the fill's, then the slider itself. The handle's anchors
  // are fractions of its parent, so measuring there puts it under the pointer.
  RectTransform* area = nullptr;
  if (RectTransform* h = handleRect.Get(); h && h->transform().parent())
    area = h->transform().parent()->gameObject().GetComponent<RectTransform>();
  if (!area)
    if (RectTransform* fr = fillRect.Get(); fr && fr->transform().parent())
      area = fr->transform().parent()->gameObject().GetComponent<RectTransform>();
  if (!area) area = &EnsureRectTransform(gameObject());
  glm::vec2 local;
  if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(*area, e.position,
                                                                e.pointerPressRaycast.camera, local))
    return;
  UiRect r = area->rect();
  bool vertical = direction == SliderDirection::BottomToTop || direction == SliderDirection::TopToBottom;
  bool reverse = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  // The rectangle is relative to its pivot: from -100 with width 200, a local x of 50 gives 0.75,
  // or 0.25 once reversed.
  float n = vertical ? (local.y - r.y) / std::max(1e-3f, r.height) : (local.x - r.x) / std::max(1e-3f, r.width);
  n = std::clamp(n, 0.0f, 1.0f);
  SetNormalizedValue(reverse ? 1.0f - n : n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  UpdateDrag(e);
}

void Slider::OnDrag(PointerEventData& e) { UpdateDrag(e); }

void Slider::OnEnable() {
  Selectable::OnEnable();
  // Reading content stores the value without touching the visuals, so they are laid out here,
  // silently.
  Set(_value, false);
}

void Slider::Reflect(Fields& f) {
  Selectable::Reflect(f);
  f("minValue", minValue);
  f("maxValue", maxValue);
  f("wholeNumbers", wholeNumbers);
  f("direction", direction);
  f("fillRect", fillRect);
  f("handleRect", handleRect);
  float v = _value;
  f("value", v);
  f("onValueChanged", onValueChanged.persistent);
  // Clamped last, once the range and rounding have been read.
  if (f.IsReading()) _value = Clamp(v);
}

}  // namespace runtime
