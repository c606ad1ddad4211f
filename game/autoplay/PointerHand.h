#pragma once
// The built-in player's finger: gestures planned in game seconds and fed into the game's input
// one sample per frame, exactly as the window would feed a person's mouse or touch.
#include <deque>

#include <glm/vec2.hpp>

#include "runtime/input/Input.h"

namespace autoplay {

class PointerHand {
public:
  // A press and a release on one point, `hold` seconds apart.
  void Tap(double now, glm::vec2 at, double hold = 0.08);
  // A press at `from`, a slide to `to` over `seconds` (a sample per frame of `frameTime`), a short
  // rest, and the release.
  void Drag(double now, glm::vec2 from, glm::vec2 to, double seconds, double frameTime);
  // Hands this frame's due samples to runtime::Input. Call once per frame.
  void Step(double now);
  // A gesture is still being played.
  bool busy() const { return !_plan.empty(); }
  // Lets go at once (a release where the finger is, if it is down).
  void Cancel();
  int gestures() const { return _gestures; }

private:
  struct Planned {
    double at = 0;
    runtime::PointerPhase phase = runtime::PointerPhase::Move;
    glm::vec2 position{0.0f};
  };
  std::deque<Planned> _plan;
  glm::vec2 _last{0.0f};
  bool _down = false;
  int _gestures = 0;
};

}  // namespace autoplay
