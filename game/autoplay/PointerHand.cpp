/*
 * Gestures are written ahead as a queue of timed samples, which Step hands to the input once their
 * time has come. Only the front is looked at, so plan a gesture when busy() is false, or it waits
 * behind the earlier one.
 */
#include "game/autoplay/PointerHand.h"

#include <algorithm>
#include <cmath>

namespace autoplay {

void PointerHand::Tap(double now, glm::vec2 at, double hold) {
  ++_gestures;
  _plan.push_back({now, runtime::PointerPhase::Down, at});
  _plan.push_back({now + hold, runtime::PointerPhase::Up, at});
}

void PointerHand::Drag(double now, glm::vec2 from, glm::vec2 to, double seconds, double frameTime) {
  ++_gestures;
  _plan.push_back({now, runtime::PointerPhase::Down, from});
  // At least two moves, and no division by a zero frame time: 0.25 s at 0.1 s gives 3.
  const int steps = std::max(2, static_cast<int>(std::ceil(seconds / std::max(1e-3, frameTime))));
  for (int i = 1; i <= steps; ++i) {
    const float t = static_cast<float>(i) / steps;
    // Eased like a hand: quick in the middle, slow at both ends.
    const float e = t * t * (3 - 2 * t);
    _plan.push_back({now + seconds * t, runtime::PointerPhase::Move, from + (to - from) * e});
  }
  _plan.push_back({now + seconds + 2 * frameTime, runtime::PointerPhase::Up, to});
}

void PointerHand::Step(double now) {
  // The small tolerance stops float error from delaying a sample by a frame. After a slow frame
  // several moves go out together.
  while (!_plan.empty() && _plan.front().at <= now + 1e-9) {
    const Planned p = _plan.front();
    _plan.pop_front();
    if (p.phase == runtime::PointerPhase::Down) _down = true;
    if (p.phase == runtime::PointerPhase::Up) _down = false;
    _last = p.position;
    runtime::Input::PushPointer(p.phase, p.position);
    // One press or release per frame, as a finger gives them.
    if (p.phase != runtime::PointerPhase::Move) break;
  }
}

void PointerHand::Cancel() {
  _plan.clear();
  // A press still in the plan was never sent, so it needs no release.
  if (_down) runtime::Input::PushPointer(runtime::PointerPhase::Up, _last);
  _down = false;
}

}  // namespace autoplay
