#pragma once
// The inside of a tween: timing, loops, ease and callbacks; subclasses apply the value.
// Internal to the tween library.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/core/Ref.h"
#include "runtime/core/Scene.h"
#include "runtime/tween/Tween.h"

namespace runtime {

class TweenCore {
public:
  enum class State { Alive, Completed, Killed };
  virtual ~TweenCore() = default;

  float delay = 0;
  float duration = 0;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  float overshoot = kDefaultOvershoot;
  bool relative = false;
  bool autoKill = true;
  bool hasTarget = false;
  Ref<Object> target;
  std::function<void()> onStart, onUpdate, onComplete, onKill;

  State state = State::Alive;
  bool started = false;
  bool paused = false;
  bool inSequence = false;
  bool completeFired = false;
  double elapsed = 0;
  int64_t createdFrame = 0;

  bool TargetGone() const { return hasTarget && !target; }
  double FullDuration() const;
  // Top-level step by dt; false once the tween is dead and can be dropped.
  bool Advance(float dt);
  // Shows the tween at `pos` seconds into its timeline (delay excluded).
  virtual void GotoPosition(double pos, bool fireCallbacks);
  void StartIfNeeded();
  void Kill(bool complete);

protected:
  // Reads the start values (when the tween first starts).
  virtual void Capture() {}
  // Shows the eased fraction `e` of loop `loopIndex` (non-zero only for incremental loops).
  virtual void Apply(float e, int loopIndex) {}
  friend class SequenceCore;
};

class SequenceCore final : public TweenCore {
public:
  struct Item {
    double at = 0;
    std::shared_ptr<TweenCore> tween;  // none for a callback
    std::function<void()> callback;
  };
  std::vector<Item> items;
  double lastEnd = 0;     // end of the timeline so far
  double lastStart = 0;   // start of the last appended item (Join starts there)

  void Add(double at, std::shared_ptr<TweenCore> t);
  void GotoPosition(double pos, bool fireCallbacks) override;

private:
  void Render(double local, bool fireCallbacks);
  double _prevLocal = -1;
  int _prevLoop = 0;
};

// The scene system that advances every top-level tween once per frame.
class TweenSystem final : public SceneSystem {
public:
  void OnLateFrame(Scene& scene, float dt) override;
  void Add(std::shared_ptr<TweenCore> t);
  int KillOf(const Object* target, bool complete);
  int KillAll(bool complete);
  int ActiveCount() const;
  uint32_t NextRandom();

private:
  std::vector<std::shared_ptr<TweenCore>> _tweens;
  uint32_t _rng = 0x9E3779B9u;
};

TweenSystem& GetTweenSystem();

}  // namespace runtime
