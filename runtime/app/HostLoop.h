#pragma once
// The main loop shared by the headless and the windowed host.
#include <functional>

namespace runtime {

class Scene;
class Clock;

struct LoopSettings {
  double seconds = -1;  // stop after this much game time (< 0: until quit)
  // Called after each frame (screenshots, autoplay); returning false stops the loop.
  std::function<bool()> afterFrame;
};

// Runs frames until the game quits or the time is up, then sends the quit notification.
// With a virtual clock each frame is 1/targetFrameRate seconds, and the loop waits for outside
// work in flight (an HTTP exchange) before stepping on. Returns the number of frames run.
long RunLoop(Scene& scene, Clock& clock, const LoopSettings& settings);

}  // namespace runtime
