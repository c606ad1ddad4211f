#include "runtime/app/HostLoop.h"

#include <algorithm>

#include "runtime/core/Application.h"
#include "runtime/core/Clock.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Time.h"

namespace runtime {

long RunLoop(Scene& scene, Clock& clock, const LoopSettings& settings) {
  long frames = 0;
  double last = clock.Now();
  double nextFrame = last;
  Application::ResetQuit();
  for (;;) {
    double frameTime = 1.0 / std::max(1, Application::targetFrameRate());
    float dt;
    if (clock.IsVirtual()) {
      dt = static_cast<float>(frameTime);
      clock.SleepUntil(clock.Now() + frameTime);
    } else {
      double now = clock.Now();
      dt = static_cast<float>(std::clamp(now - last, 0.0, 0.1));  // a stall is not a time warp
      last = now;
    }
    scene.RunFrame(dt, clock.Now());
    ++frames;
    if (clock.IsVirtual()) {
      // The outcome must not depend on the server's latency: hold the virtual clock still while an
      // exchange is in flight.
      while (scene.HasPendingWork()) scene.WaitForWork(0.05);
    }
    if (settings.afterFrame && !settings.afterFrame()) break;
    if (Application::QuitRequested()) break;
    // Half a frame of slack: game time sums float frame times.
    if (settings.seconds >= 0 && Time::timeAsDouble() + 0.5 * dt >= settings.seconds) break;
    if (!clock.IsVirtual()) {
      nextFrame = std::max(nextFrame + frameTime, clock.Now() - frameTime);
      clock.SleepUntil(nextFrame);
    }
  }
  scene.SendApplicationQuit();
  return frames;
}

}  // namespace runtime
