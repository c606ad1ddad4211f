#pragma once
// Penner's easing equations. t runs 0..1; the result is the eased fraction (it may overshoot for
// back and elastic eases). The default ease of the tween library is OutQuad.
namespace runtime {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

constexpr float kDefaultOvershoot = 1.70158f;

float EaseValue(Ease ease, float t, float overshoot = kDefaultOvershoot);

}  // namespace runtime
