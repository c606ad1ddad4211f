#pragma once
// Tweens: values animated over game time, updated once per frame after routines.
//
//   runtime::Tweens::Move(car->transform(), {0, 3.3f, 5.66f}, 1.0f)
//       .SetEase(runtime::Ease::OutSine).SetDelay(0.5f).OnComplete([] { ... });
//   auto seq = runtime::Tweens::NewSequence();
//   seq.Append(runtime::Tweens::Scale(t, 1.2f, 0.216f)).Append(runtime::Tweens::Scale(t, 0, 0.283f))
//      .AppendCallback([] { ... });
//
// A tween starts on the frame after it is made (after its delay) and reads its start value then.
// A tween on a transform (or with SetTarget) dies silently, without callbacks, once its target is
// destroyed. Handles are cheap to copy; a default handle is inactive and ignores every call.
#include <functional>
#include <memory>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "runtime/core/Ref.h"
#include "runtime/tween/Ease.h"

namespace runtime {

class Transform;
class TweenCore;

enum class LoopType { Restart, Yoyo, Incremental };
enum class RotateMode {
  Fast,           // shortest way to the target rotation
  FastBeyond360,  // Euler angles interpolated, so 720 means two turns
  WorldAxisAdd,   // adds the given Euler angles about the world axes
  LocalAxisAdd,   // adds the given Euler angles about the node's own axes
};

class Tween {
public:
  Tween() = default;
  explicit Tween(std::shared_ptr<TweenCore> core) : _core(std::move(core)) {}

  Tween& SetEase(Ease ease, float overshoot = kDefaultOvershoot);
  Tween& SetDelay(float seconds);
  // loops: how many times to play (-1 forever); Yoyo plays every other loop backwards.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // The end value is an offset from the start value.
  Tween& SetRelative(bool relative = true);
  Tween& SetTarget(Ref<Object> target);
  Tween& SetAutoKill(bool autoKill);
  Tween& OnStart(std::function<void()> callback);
  Tween& OnUpdate(std::function<void()> callback);
  Tween& OnComplete(std::function<void()> callback);
  Tween& OnKill(std::function<void()> callback);

  // Stops the tween; with complete=true it first jumps to its end and calls OnComplete.
  void Kill(bool complete = false);
  void Complete() { Kill(true); }
  void Pause();
  void Play();

  bool IsActive() const;
  bool IsPlaying() const;
  explicit operator bool() const { return IsActive(); }
  // Seconds of one loop (without the delay).
  float Duration() const;
  std::shared_ptr<TweenCore> Core() const { return _core; }

protected:
  std::shared_ptr<TweenCore> _core;
};

class Sequence : public Tween {
public:
  Sequence() = default;
  explicit Sequence(std::shared_ptr<TweenCore> core) : Tween(std::move(core)) {}
  // Appends at the end of the timeline.
  Sequence& Append(Tween tween);
  // Starts together with the last appended tween.
  Sequence& Join(Tween tween);
  Sequence& Insert(float atSeconds, Tween tween);
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float atSeconds, std::function<void()> callback);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
};

namespace Tweens {
Tween Move(Transform& t, const glm::vec3& to, float duration);
Tween LocalMove(Transform& t, const glm::vec3& to, float duration);
// One axis (0 = x, 1 = y, 2 = z) of the world or local position; the others stay free to change.
Tween MoveAxis(Transform& t, int axis, float to, float duration);
Tween LocalMoveAxis(Transform& t, int axis, float to, float duration);
Tween Rotate(Transform& t, const glm::vec3& eulerDegrees, float duration,
             RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Transform& t, const glm::vec3& eulerDegrees, float duration,
                  RotateMode mode = RotateMode::Fast);
Tween Scale(Transform& t, const glm::vec3& to, float duration);
Tween Scale(Transform& t, float to, float duration);
// Moves the node around its start position and back: `vibrato` shakes per second, `randomness`
// in degrees (0..180) of how far each shake turns from the last, fading out when asked.
Tween ShakePosition(Transform& t, float duration, const glm::vec3& strength, int vibrato = 10,
                    float randomness = 90, bool fadeOut = true);
Tween ShakePosition(Transform& t, float duration, float strength = 1, int vibrato = 10,
                    float randomness = 90, bool fadeOut = true);
// A value from `from` to `to`, handed to `onValue` every frame.
Tween Float(float from, float to, float duration, std::function<void(float)> onValue,
            Ref<Object> target = {});
Tween Vector3(const glm::vec3& from, const glm::vec3& to, float duration,
              std::function<void(const glm::vec3&)> onValue, Ref<Object> target = {});
// A colour fade: reads the start colour through `get` when it starts, writes through `set`.
Tween Color(Ref<Object> target, std::function<glm::vec4()> get,
            std::function<void(const glm::vec4&)> set, const glm::vec4& to, float duration);
// Calls `callback` after `delay` seconds of game time (a tween of nothing).
Tween DelayedCall(float delay, std::function<void()> callback, Ref<Object> target = {});
Sequence NewSequence();

// Kills every tween whose target is `target`; returns how many.
int KillOf(const Object* target, bool complete = false);
int KillAll(bool complete = false);
// Tweens alive (for tests and benchmarks).
int ActiveCount();
}  // namespace Tweens

}  // namespace runtime
