#pragma once
// The desktop's pause and resume: a window that is minimised or hidden pauses the game, one that
// comes back resumes it; the system's background and foreground reports do the same, and its
// "terminating" report quits (saving, as every quit does). Each change reaches every component as
// one OnApplicationPause, at the start of the next frame.
//
// It listens to SDL's events as the window host reads them, so it needs the window host.
#include <memory>

#include "runtime/core/Scene.h"

namespace sdk {

class WindowLifecycle final : public runtime::SceneSystem {
public:
  WindowLifecycle();
  ~WindowLifecycle() override;
  void OnInput(runtime::Scene& scene) override;
  bool paused() const { return _paused; }

  struct Watch;

private:
  std::unique_ptr<Watch> _watch;
  bool _paused = false;
};

// Adds the pause and resume reports to a windowed scene (once).
void AddWindowLifecycle(runtime::Scene& scene);

}  // namespace sdk
