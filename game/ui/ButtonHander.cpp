/*
 * Scales a button down on press and back up on release, with one routine at a time. OnEnable
 * records the resting scale that later animations are measured from.
 */
#include "game/ui/ButtonHander.h"

#include <algorithm>

#include "runtime/core/GameObject.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/RectTransform.h"

void ButtonHander::OnEnable() { _initScale = transform().localScale(); }

void ButtonHander::OnDisable() {
  if (_running) StopRoutine(_routine);
  _running = false;
  // A press cut short by disabling would otherwise leave the button small, and the next OnEnable
  // would record that size as the resting one.
  transform().SetLocalScale(_initScale);
}

void ButtonHander::OnPointerDown(runtime::PointerEventData&) {
  StartScale(_initScale.x, _initScale.x * _downScale, _downDuration);
}

void ButtonHander::OnPointerUp(runtime::PointerEventData&) {
  // Starts from the current scale, so an early release does not jump.
  StartScale(transform().localScale().x, _initScale.x, _upDuration);
}

void ButtonHander::StartScale(float begin, float end, float duration) {
  if (!_rectTransform) _rectTransform = runtime::Ref<runtime::RectTransform>(gameObject().GetComponent<runtime::RectTransform>());
  if (_running) StopRoutine(_routine);
  _running = true;
  _routine = StartRoutine(ScaleRoutine(begin, end, duration));
}

runtime::Routine ButtonHander::ScaleRoutine(float begin, float end, float duration) {
  float t = 0;
  while (true) {
    if (t >= duration) {
      // Sets the exact end, since the last step can stop short of it.
      transform().SetLocalScale(glm::vec3(end));
      _running = false;
      co_return;
    }
    const float k = duration > 0 ? std::clamp(t / duration, 0.0f, 1.0f) : 1.0f;
    transform().SetLocalScale(glm::vec3(begin + (end - begin) * k));
    t += runtime::Time::fixedDeltaTime();
    co_await runtime::NextFrame{};
  }
}
