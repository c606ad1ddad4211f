/*
 * Implements the tween handles and the factories behind them. A factory fills in a core, registers
 * it with the current scene's TweenSystem and returns a handle sharing that core, so chained
 * setters change the tween that will run. Each core type reads its start value in Capture, when
 * the tween starts, and writes the interpolated value in Apply. Sequence methods edit a timeline
 * of child cores instead. Set a child's delay, loops and ease before adding it, because the
 * timeline's length is worked out at that moment.
 */
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "runtime/core/Transform.h"
#include "runtime/tween/TweenCore.h"

namespace runtime {

Tween& Tween::SetEase(Ease ease, float overshoot) {
  if (_core) {
    _core->ease = ease;
    _core->overshoot = overshoot;
  }
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  if (_core) _core->delay = seconds;
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (_core) {
    // Zero loops becomes one; a negative count is kept and means endless.
    _core->loops = loops == 0 ? 1 : loops;
    _core->loopType = type;
  }
  return *this;
}
Tween& Tween::SetRelative(bool relative) {
  if (_core) _core->relative = relative;
  return *this;
}
Tween& Tween::SetTarget(Ref<Object> target) {
  if (_core) {
    _core->target = target;
    // hasTarget records that a target was given, which lets TargetGone tell a destroyed target
    // from none at all. An empty ref therefore unties the tween from any object's lifetime.
    _core->hasTarget = static_cast<bool>(target);
  }
  return *this;
}
Tween& Tween::SetAutoKill(bool autoKill) {
  if (_core) _core->autoKill = autoKill;
  return *this;
}
Tween& Tween::OnStart(std::function<void()> cb) {
  if (_core) _core->onStart = std::move(cb);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> cb) {
  if (_core) _core->onUpdate = std::move(cb);
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> cb) {
  if (_core) _core->onComplete = std::move(cb);
  return *this;
}
Tween& Tween::OnKill(std::function<void()> cb) {
  if (_core) _core->onKill = std::move(cb);
  return *this;
}
void Tween::Kill(bool complete) {
  if (_core) _core->Kill(complete);
}
void Tween::Pause() {
  if (_core) _core->paused = true;
}
// Only clears the pause flag; it does not restart a tween that has completed or been killed.
void Tween::Play() {
  if (_core) _core->paused = false;
}
// A completed tween with autoKill off still counts as active. A destroyed target makes this false
// at once, before the system's next step marks the tween killed.
bool Tween::IsActive() const {
  return _core && _core->state != TweenCore::State::Killed && !_core->TargetGone();
}
// Also true while the delay is still running, since the state is Alive from creation.
bool Tween::IsPlaying() const { return IsActive() && !_core->paused && _core->state == TweenCore::State::Alive; }
float Tween::Duration() const { return _core ? _core->duration : 0.0f; }

namespace {
// The cast is unchecked, so a Sequence must wrap a SequenceCore, as NewSequence does.
SequenceCore* Seq(const std::shared_ptr<TweenCore>& c) { return static_cast<SequenceCore*>(c.get()); }
}  // namespace

// Places the tween at the current end: after a 0.5 s tween at 0, the next one goes to 0.5. Add
// then moves lastStart there, which is where Join will look.
Sequence& Sequence::Append(Tween tween) {
  if (_core && tween.Core()) Seq(_core)->Add(Seq(_core)->lastEnd, tween.Core());
  return *this;
}
Sequence& Sequence::Join(Tween tween) {
  if (_core && tween.Core()) Seq(_core)->Add(Seq(_core)->lastStart, tween.Core());
  return *this;
}
Sequence& Sequence::Insert(float at, Tween tween) {
  if (_core && tween.Core()) {
    // Add overwrites lastStart, so it is put back to keep a later Join aligned with the last
    // appended tween. lastEnd may still grow, and then a later Append follows the inserted tween.
    double keepStart = Seq(_core)->lastStart;
    Seq(_core)->Add(at, tween.Core());
    Seq(_core)->lastStart = keepStart;
  }
  return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> cb) {
  return InsertCallback(static_cast<float>(_core ? Seq(_core)->lastEnd : 0), std::move(cb));
}
// A null tween marks the item as a callback. lastStart is left alone, so Join still refers to the
// last tween and not to the callback.
Sequence& Sequence::InsertCallback(float at, std::function<void()> cb) {
  if (!_core) return *this;
  auto* s = Seq(_core);
  s->items.push_back({at, nullptr, std::move(cb)});
  // Render walks the items in time order; the stable sort keeps items with equal times in the
  // order they were added.
  std::stable_sort(s->items.begin(), s->items.end(),
                   [](const SequenceCore::Item& a, const SequenceCore::Item& b) { return a.at < b.at; });
  s->lastEnd = std::max(s->lastEnd, static_cast<double>(at));
  s->duration = static_cast<float>(s->lastEnd);
  return *this;
}
// Adds no item; the gap exists only because the end moves, so the next Append starts later or the
// sequence finishes later.
Sequence& Sequence::AppendInterval(float seconds) {
  if (_core) {
    Seq(_core)->lastEnd += seconds;
    Seq(_core)->duration = static_cast<float>(Seq(_core)->lastEnd);
  }
  return *this;
}
Sequence& Sequence::PrependInterval(float seconds) {
  if (!_core) return *this;
  auto* s = Seq(_core);
  for (auto& i : s->items) i.at += seconds;
  s->lastEnd += seconds;
  s->lastStart += seconds;
  s->duration = static_cast<float>(s->lastEnd);
  return *this;
}

namespace {

// Shared last step of the factories except NewSequence: a negative duration becomes 0, the target
// is tied in and the core is registered. The system and the handle then share ownership, so the
// tween runs on even if the caller drops the handle.
template <class Core>
Tween Make(std::shared_ptr<Core> core, float duration, Ref<Object> target) {
  core->duration = duration > 0 ? duration : 0;
  if (target) {
    core->target = target;
    core->hasTarget = true;
  }
  GetTweenSystem().Add(core);
  return Tween(core);
}

// Moves a transform in world or local space, on all axes when axis is -1 or on one axis otherwise.
class MoveCore final : public TweenCore {
public:
  Ref<Transform> tr;
  bool world = true;
  int axis = -1;
  glm::vec3 to{0}, from{0};
  void Capture() override {
    if (!tr) return;
    from = world ? tr->position() : tr->localPosition();
    // Turns the offset into an absolute end. This must happen only once, which holds because
    // StartIfNeeded calls Capture a single time.
    if (relative) to = from + to;
  }
  void Apply(float e, int loop) override {
    Transform* t = tr.Get();
    if (!t) return;
    glm::vec3 cur = world ? t->position() : t->localPosition();
    // Each incremental loop adds the whole distance again: from 0 to 10, loop 2 at e = 0.5 gives
    // 25.
    glm::vec3 v = from + (to - from) * (static_cast<float>(loop) + e);
    if (axis >= 0) {
      // The other axes keep their present values, so separate tweens can drive x and y of one
      // transform together.
      cur[axis] = v[axis];
      v = cur;
    }
    if (world)
      t->SetPosition(v);
    else
      t->SetLocalPosition(v);
  }
};

// Rotates a transform; the mode decides whether quaternions or Euler angles are interpolated.
// Capture prepares both forms of the start, and Apply uses the one its mode needs.
class RotateCore final : public TweenCore {
public:
  Ref<Transform> tr;
  bool world = true;
  RotateMode mode = RotateMode::Fast;
  glm::vec3 euler{0}, startEuler{0};
  glm::quat startQ{1, 0, 0, 0}, endQ{1, 0, 0, 0};
  void Capture() override {
    if (!tr) return;
    startQ = world ? tr->rotation() : tr->localRotation();
    startEuler = Transform::QuatToEuler(startQ);
    glm::vec3 target = relative ? startEuler + euler : euler;
    endQ = Transform::EulerToQuat(target);
    // Apply interpolates towards euler in this mode, so the offset must become an absolute angle
    // here. The two add modes keep euler as the offset itself.
    if (mode == RotateMode::FastBeyond360 && relative) euler = target;
  }
  void Apply(float e, int loop) override {
    Transform* t = tr.Get();
    if (!t) return;
    float k = static_cast<float>(loop) + e;
    glm::quat q;
    switch (mode) {
      // Uses e and not k, so incremental loops repeat the same turn in this mode.
      case RotateMode::Fast: q = glm::slerp(startQ, endQ, e); break;
      // From 0 to 720 degrees, k = 0.25 gives 180, a path that a slerp between two quaternions
      // could not keep.
      case RotateMode::FastBeyond360: q = Transform::EulerToQuat(startEuler + (euler - startEuler) * k); break;
      // Multiplying on the left turns about the axes of the space startQ is given in; on the
      // right, as in the next case, about the node's own axes.
      case RotateMode::WorldAxisAdd: q = Transform::EulerToQuat(euler * k) * startQ; break;
      case RotateMode::LocalAxisAdd: q = startQ * Transform::EulerToQuat(euler * k); break;
    }
    if (world)
      t->SetRotation(q);
    else
      t->SetLocalRotation(q);
  }
};

class ScaleCore final : public TweenCore {
public:
  Ref<Transform> tr;
  glm::vec3 to{1}, from{1};
  void Capture() override {
    if (!tr) return;
    from = tr->localScale();
    // Relative scale is added, not multiplied: 1 with an offset of 0.5 ends at 1.5.
    if (relative) to = from + to;
  }
  void Apply(float e, int loop) override {
    if (Transform* t = tr.Get()) t->SetLocalScale(from + (to - from) * (static_cast<float>(loop) + e));
  }
};

// Shakes a local position along a path of random offsets that Capture builds once; Apply only
// walks along it, so the frame rate does not change its shape.
class ShakeCore final : public TweenCore {
public:
  Ref<Transform> tr;
  glm::vec3 strength{1};
  int vibrato = 10;
  float randomness = 90;
  bool fadeOut = true;
  glm::vec3 origin{0};
  std::vector<glm::vec3> points;
  void Capture() override {
    if (!tr) return;
    origin = tr->localPosition();
    TweenSystem& sys = GetTweenSystem();
    // At least two shakes, however short the tween: 10 per second over 0.5 s gives 5 shakes and 7
    // points. The first and last points stay zero, which brings the node back to its origin.
    int n = std::max(2, static_cast<int>(std::lround(vibrato * duration)));
    // The path: start, n shakes, back to the start.
    points.assign(static_cast<size_t>(n) + 2, glm::vec3(0));
    float angle = static_cast<float>(sys.NextRandom() % 360);
    for (int i = 0; i < n; ++i) {
      // The first shake has full strength and the last 1/n of it.
      float fade = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(n) : 1.0f;
      float r = static_cast<float>(sys.NextRandom() % 10000) / 10000.0f;
      angle += 180.0f + (r * 2 - 1) * randomness;  // turn roughly back, within the randomness
      float rad = glm::radians(angle);
      // Ranges from -1 to just under 1 and is halved below, so z moves less than the xy circle.
      float lift = static_cast<float>(sys.NextRandom() % 10000) / 5000.0f - 1.0f;
      glm::vec3 dir(std::cos(rad), std::sin(rad), lift * 0.5f);
      points[static_cast<size_t>(i) + 1] = dir * strength * fade;
    }
  }
  void Apply(float e, int) override {
    Transform* t = tr.Get();
    if (!t || points.size() < 2) return;
    // The clamp keeps an overshooting ease inside the path. At e = 1, i is held to the last
    // segment and k becomes 1, so points[i + 1] stays in range.
    float f = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(points.size() - 1);
    size_t i = std::min(static_cast<size_t>(f), points.size() - 2);
    float k = f - static_cast<float>(i);
    t->SetLocalPosition(origin + points[i] * (1 - k) + points[i + 1] * k);
  }
};

// The start value is given by the caller, so there is no Capture. Apply hands each value to
// onValue and touches no object itself.
class FloatCore final : public TweenCore {
public:
  float from = 0, to = 0;
  std::function<void(float)> onValue;
  void Apply(float e, int loop) override {
    if (onValue) onValue(from + (to - from) * (static_cast<float>(loop) + e));
  }
};

class Vector3Core final : public TweenCore {
public:
  glm::vec3 from{0}, to{0};
  std::function<void(const glm::vec3&)> onValue;
  void Apply(float e, int loop) override {
    if (onValue) onValue(from + (to - from) * (static_cast<float>(loop) + e));
  }
};

class ColorCore final : public TweenCore {
public:
  std::function<glm::vec4()> get;
  std::function<void(const glm::vec4&)> set;
  glm::vec4 from{1}, to{1};
  // Reads the colour at the start of the tween and not when it was made, so changes during the
  // delay are respected. Without a getter the fade starts from all ones.
  void Capture() override {
    if (get) from = get();
  }
  void Apply(float e, int loop) override {
    if (set) set(from + (to - from) * (static_cast<float>(loop) + e));
  }
};

// The transform is both the thing moved and the target, so destroying it ends the tween and KillOf
// can find it.
Tween MoveImpl(Transform& t, bool world, int axis, const glm::vec3& to, float d) {
  auto c = std::make_shared<MoveCore>();
  c->tr = Ref<Transform>(&t);
  c->world = world;
  c->axis = axis;
  c->to = to;
  return Make(c, d, Ref<Object>(&t));
}

Tween RotateImpl(Transform& t, bool world, const glm::vec3& euler, float d, RotateMode mode) {
  auto c = std::make_shared<RotateCore>();
  c->tr = Ref<Transform>(&t);
  c->world = world;
  c->mode = mode;
  c->euler = euler;
  return Make(c, d, Ref<Object>(&t));
}
}  // namespace

namespace Tweens {
Tween Move(Transform& t, const glm::vec3& to, float d) { return MoveImpl(t, true, -1, to, d); }
Tween LocalMove(Transform& t, const glm::vec3& to, float d) { return MoveImpl(t, false, -1, to, d); }
Tween MoveAxis(Transform& t, int axis, float to, float d) {
  glm::vec3 v(0);
  // An axis outside 0..2 is clamped, so 5 moves z and the index stays within the vector.
  v[std::clamp(axis, 0, 2)] = to;
  return MoveImpl(t, true, std::clamp(axis, 0, 2), v, d);
}
Tween LocalMoveAxis(Transform& t, int axis, float to, float d) {
  glm::vec3 v(0);
  v[std::clamp(axis, 0, 2)] = to;
  return MoveImpl(t, false, std::clamp(axis, 0, 2), v, d);
}
Tween Rotate(Transform& t, const glm::vec3& e, float d, RotateMode m) { return RotateImpl(t, true, e, d, m); }
Tween LocalRotate(Transform& t, const glm::vec3& e, float d, RotateMode m) {
  return RotateImpl(t, false, e, d, m);
}
Tween Scale(Transform& t, const glm::vec3& to, float d) {
  auto c = std::make_shared<ScaleCore>();
  c->tr = Ref<Transform>(&t);
  c->to = to;
  return Make(c, d, Ref<Object>(&t));
}
Tween Scale(Transform& t, float to, float d) { return Scale(t, glm::vec3(to), d); }
Tween ShakePosition(Transform& t, float d, const glm::vec3& strength, int vibrato, float randomness,
                    bool fadeOut) {
  auto c = std::make_shared<ShakeCore>();
  c->tr = Ref<Transform>(&t);
  c->strength = strength;
  c->vibrato = vibrato;
  c->randomness = std::clamp(randomness, 0.0f, 180.0f);
  c->fadeOut = fadeOut;
  // Linear keeps the path's points evenly spaced in time; the default OutQuad would crowd the
  // shakes towards the start.
  c->ease = Ease::Linear;
  return Make(c, d, Ref<Object>(&t));
}
Tween ShakePosition(Transform& t, float d, float strength, int vibrato, float randomness, bool fadeOut) {
  return ShakePosition(t, d, glm::vec3(strength), vibrato, randomness, fadeOut);
}
Tween Float(float from, float to, float d, std::function<void(float)> onValue, Ref<Object> target) {
  auto c = std::make_shared<FloatCore>();
  c->from = from;
  c->to = to;
  c->onValue = std::move(onValue);
  return Make(c, d, target);
}
Tween Vector3(const glm::vec3& from, const glm::vec3& to, float d,
              std::function<void(const glm::vec3&)> onValue, Ref<Object> target) {
  auto c = std::make_shared<Vector3Core>();
  c->from = from;
  c->to = to;
  c->onValue = std::move(onValue);
  return Make(c, d, target);
}
Tween Color(Ref<Object> target, std::function<glm::vec4()> get, std::function<void(const glm::vec4&)> set,
            const glm::vec4& to, float d) {
  auto c = std::make_shared<ColorCore>();
  c->get = std::move(get);
  c->set = std::move(set);
  c->to = to;
  return Make(c, d, target);
}
// A bare core of zero duration whose Apply does nothing: it completes on the first step at or past
// the delay. Even with no delay the callback waits for a later frame, since a tween skips the
// frame it was created in.
Tween DelayedCall(float delay, std::function<void()> callback, Ref<Object> target) {
  auto c = std::make_shared<TweenCore>();
  c->delay = delay;
  c->onComplete = std::move(callback);
  return Make(c, 0, target);
}
// Linear makes the timeline run at its real speed. Fill the sequence in the frame it is made:
// while empty its duration is 0, so its first step would complete it.
Sequence NewSequence() {
  auto c = std::make_shared<SequenceCore>();
  c->ease = Ease::Linear;
  GetTweenSystem().Add(c);
  return Sequence(c);
}
int KillOf(const Object* target, bool complete) { return GetTweenSystem().KillOf(target, complete); }
int KillAll(bool complete) { return GetTweenSystem().KillAll(complete); }
int ActiveCount() { return GetTweenSystem().ActiveCount(); }
}  // namespace Tweens

}  // namespace runtime
