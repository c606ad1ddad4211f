/*
 * Runs tweens through time. Once per frame TweenSystem calls Advance on its tweens, which handles
 * delay, start and completion and passes a position to GotoPosition; that finds the loop, eases
 * the fraction and calls Apply. A sequence overrides GotoPosition to move a play head over its
 * children, which no longer advance by themselves. Callbacks may add or kill tweens at nearly any
 * step, so state is checked again after them and the list is swept only after the pass.
 */
#include "runtime/tween/TweenCore.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/core/Log.h"
#include "runtime/core/Time.h"

namespace runtime {

// Infinity for endless loops means no position ever counts as the end.
double TweenCore::FullDuration() const {
  if (loops < 0) return std::numeric_limits<double>::infinity();
  return static_cast<double>(duration) * std::max(1, loops);
}

void TweenCore::StartIfNeeded() {
  if (started) return;
  // Set before the callback, so an onStart that completes the tween does not start it again.
  started = true;
  Capture();
  if (onStart) onStart();
}

void TweenCore::GotoPosition(double pos, bool fireCallbacks) {
  if (TargetGone()) return;
  double full = FullDuration();
  int loopIndex = 0;
  double t;
  // Shows the end value directly and avoids dividing by zero below.
  if (duration <= 0) {
    t = 1;
    loopIndex = std::max(1, loops) - 1;
  } else if (pos >= full) {
    // The end belongs to the last loop at t = 1, not to a new loop at t = 0. Inside, with duration
    // 2, position 5 is loop 2 at t = 0.5.
    loopIndex = std::max(1, loops) - 1;
    t = 1;
  } else {
    loopIndex = static_cast<int>(std::floor(pos / duration));
    t = (pos - loopIndex * static_cast<double>(duration)) / duration;
  }
  // Flipped before easing, so the way back retraces the same curve.
  if (loopType == LoopType::Yoyo && (loopIndex % 2) == 1) t = 1 - t;
  float e = EaseValue(ease, static_cast<float>(t), overshoot);
  Apply(e, loopType == LoopType::Incremental ? loopIndex : 0);
}

bool TweenCore::Advance(float dt) {
  if (state != State::Alive) return false;
  if (inSequence) return false;  // its sequence drives it now
  if (TargetGone()) {
    state = State::Killed;  // silently: nothing to call back about
    return false;
  }
  // Paused time is not added to elapsed, so a pause also holds up the delay.
  if (paused || Time::frameCount() == createdFrame) return true;
  elapsed += dt;
  if (elapsed < delay) return true;
  StartIfNeeded();
  // onStart may have killed the tween.
  if (state != State::Alive) return false;
  double pos = elapsed - delay;
  GotoPosition(pos, true);
  // Applying the value can run caller code that destroys the target.
  if (TargetGone()) {
    state = State::Killed;
    return false;
  }
  if (onUpdate) onUpdate();
  if (loops >= 0 && pos >= FullDuration()) {
    state = State::Completed;
    // Set before the callback, so a Kill(true) inside onComplete does not call it a second time.
    completeFired = true;
    if (onComplete) onComplete();
    if (autoKill) {
      if (onKill) onKill();
      state = State::Killed;
      return false;
    }
  }
  return state == State::Alive || !autoKill;
}

void TweenCore::Kill(bool complete) {
  if (state == State::Killed) return;
  if (complete && !TargetGone()) {
    StartIfNeeded();
    // An endless tween has no last position, so it jumps to the end of a single loop.
    double end = loops < 0 ? static_cast<double>(duration) : FullDuration();
    GotoPosition(end, true);
    if (!completeFired) {
      completeFired = true;
      if (onComplete) onComplete();
    }
  }
  state = State::Killed;
  if (onKill) onKill();
}

void SequenceCore::Add(double at, std::shared_ptr<TweenCore> t) {
  if (t) {
    t->inSequence = true;
    if (t->loops < 0) t->loops = 1;  // an endless tween would never let the sequence end
    // At 1 with delay 0.5 and two loops of 2 s, the child ends at 5.5.
    double end = at + t->delay + t->FullDuration();
    lastEnd = std::max(lastEnd, end);
  } else {
    lastEnd = std::max(lastEnd, at);
  }
  lastStart = at;
  duration = static_cast<float>(lastEnd);
  items.push_back(Item{at, std::move(t), {}});
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.at < b.at; });
}

// Children before their start are left untouched, so each captures the value that earlier ones
// have produced. Finished children are applied again at their end on each pass; items later in the
// list write after them and win.
void SequenceCore::Render(double local, bool fireCallbacks) {
  for (auto& item : items) {
    if (!item.tween) {
      // A callback fires once when the play head reaches its time.
      if (fireCallbacks && item.callback && item.at <= local && item.at > _prevLocal) item.callback();
      continue;
    }
    TweenCore& t = *item.tween;
    if (t.state == State::Killed || t.TargetGone()) continue;
    double start = item.at + t.delay;
    if (local < start) continue;
    t.StartIfNeeded();
    double childPos = std::min(local - start, t.FullDuration());
    t.GotoPosition(childPos, fireCallbacks);
    if (t.onUpdate) t.onUpdate();
    if (childPos >= t.FullDuration() && !t.completeFired) {
      t.completeFired = true;
      if (fireCallbacks && t.onComplete) t.onComplete();
    }
  }
  _prevLocal = local;
}

void SequenceCore::GotoPosition(double pos, bool fireCallbacks) {
  double full = FullDuration();
  int loopIndex;
  double local;
  if (duration <= 0) {
    loopIndex = std::max(1, loops) - 1;
    local = 0;
    Render(0, fireCallbacks);
    return;
  }
  if (pos >= full) {
    loopIndex = std::max(1, loops) - 1;
    local = duration;
  } else {
    loopIndex = static_cast<int>(std::floor(pos / duration));
    local = pos - loopIndex * static_cast<double>(duration);
  }
  // A long frame can cross several loops; each is played to its end so its remaining callbacks
  // fire.
  while (_prevLoop < loopIndex) {
    // Finish the loop that ended, then rewind for the next one.
    Render(duration, fireCallbacks);
    ++_prevLoop;
    // Rewinds in reverse order, so where children share a property the earliest one's start value
    // is written last. The captured start values are kept.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
      if (it->tween && it->tween->started && !it->tween->TargetGone()) {
        it->tween->GotoPosition(0, false);
        it->tween->completeFired = false;
      }
    // Below zero, so that callbacks at time 0 fire again in the new loop.
    _prevLocal = -1;
  }
  if (loopType == LoopType::Yoyo && (loopIndex % 2) == 1) {
    // Callbacks stay silent while the timeline runs backwards.
    Render(duration - local, false);
    return;
  }
  double eased = EaseValue(ease, static_cast<float>(local / duration), overshoot) * duration;
  Render(eased, fireCallbacks);
}

void TweenSystem::Add(std::shared_ptr<TweenCore> t) {
  // Advance compares this stamp to skip the creation frame.
  t->createdFrame = Time::frameCount();
  _tweens.push_back(std::move(t));
}

void TweenSystem::OnLateFrame(Scene&, float dt) {
  // The count is fixed first, so tweens added by callbacks wait for the next frame.
  size_t n = _tweens.size();
  bool drop = false;
  for (size_t i = 0; i < n; ++i) {
    // A callback may kill or add tweens; adding may move the list but never the tweens, and
    // nothing leaves the list until the sweep below.
    TweenCore* t = _tweens[i].get();
    if (!t->Advance(dt)) drop = true;
  }
  if (drop) {
    _tweens.erase(std::remove_if(_tweens.begin(), _tweens.end(),
                                 [](const std::shared_ptr<TweenCore>& t) {
                                   // Children leave this list but live on through their sequence's
                                   // items.
                                   return t->inSequence || t->state == TweenCore::State::Killed ||
                                          (t->state == TweenCore::State::Completed && t->autoKill);
                                 }),
                  _tweens.end());
  }
}

int TweenSystem::KillOf(const Object* target, bool complete) {
  int n = 0;
  // Callbacks from Kill may add to _tweens and invalidate its iterators; the copy also keeps each
  // tween alive meanwhile.
  std::vector<std::shared_ptr<TweenCore>> copy = _tweens;
  for (auto& t : copy)
    if (t->state == TweenCore::State::Alive && !t->inSequence && t->hasTarget &&
        t->target.AsObject() == target) {
      t->Kill(complete);
      ++n;
    }
  return n;
}

int TweenSystem::KillAll(bool complete) {
  int n = 0;
  std::vector<std::shared_ptr<TweenCore>> copy = _tweens;
  for (auto& t : copy)
    if (t->state == TweenCore::State::Alive && !t->inSequence) {
      t->Kill(complete);
      ++n;
    }
  return n;
}

int TweenSystem::ActiveCount() const {
  int n = 0;
  for (auto& t : _tweens) n += (t->state == TweenCore::State::Alive && !t->inSequence) ? 1 : 0;
  return n;
}

uint32_t TweenSystem::NextRandom() {
  // xorshift32: shakes look random but repeat run to run.
  _rng ^= _rng << 13;
  // The state must never be zero, since shifts and xors would keep it there; the seed is nonzero.
  _rng ^= _rng >> 17;
  _rng ^= _rng << 5;
  return _rng;
}

// Created on first use, so a tween belongs to the scene that is current when it is made.
TweenSystem& GetTweenSystem() {
  Scene& scene = Scene::Current();
  if (TweenSystem* s = scene.GetSystem<TweenSystem>()) return *s;
  return scene.AddSystem<TweenSystem>();
}

}  // namespace runtime
