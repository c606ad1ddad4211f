#pragma once
// ButtonHander: the press animation of a button. Pressed, the button shrinks to 85 % of its
// resting scale in 0.2 s; released, it grows back from wherever it is in 0.15 s.
#include <glm/vec3.hpp>

#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"
#include "runtime/routine/Routine.h"
#include "runtime/ui/PointerEvents.h"

namespace runtime {
class RectTransform;
}

class ButtonHander : public runtime::Component,
                     public runtime::IPointerDownHandler,
                     public runtime::IPointerUpHandler {
public:
  void OnEnable() override;
  void OnDisable() override;
  void OnPointerDown(runtime::PointerEventData& e) override;
  void OnPointerUp(runtime::PointerEventData& e) override;

  const glm::vec3& InitScale() const { return _initScale; }

private:
  // The scale runs from `begin` to `end`, stepping by the physics step each frame.
  runtime::Routine ScaleRoutine(float begin, float end, float duration);
  void StartScale(float begin, float end, float duration);

  float _downScale = 0.85f;
  float _downDuration = 0.2f;
  float _upDuration = 0.15f;
  runtime::Ref<runtime::RectTransform> _rectTransform;
  glm::vec3 _initScale{1.0f};
  runtime::RoutineId _routine{};
  bool _running = false;
};
