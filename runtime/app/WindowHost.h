#pragma once
// The hosts. RunWindowed opens the game window (SDL2, OpenGL 3.3 core or OpenGL ES 3), adds the
// input, drawing, UI and audio systems with their real back ends to the scene and runs the frame
// loop; AddHeadlessSystems adds the same systems with their null back ends (no window, no sound).
// The game view keeps the requested aspect inside a resizable window (bars fill the rest); mouse
// and touch are one pointer.
#include <memory>
#include <string>

#include "runtime/app/HostLoop.h"
#include "runtime/app/Options.h"

namespace runtime {

class Scene;
class Clock;
class InputSystem;
class RenderSystem;
class UiSystem;
class AudioSystem;

struct HostSystems {
  InputSystem* input = nullptr;
  RenderSystem* render = nullptr;
  UiSystem* ui = nullptr;
  AudioSystem* audio = nullptr;
};

// Null back ends: what --headless and the tests run with.
HostSystems AddHeadlessSystems(Scene& scene);

class WindowHostImpl;

class WindowHost {
public:
  WindowHost();
  ~WindowHost();
  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // Opens the window and adds the systems; false (with the reason) when no window can be made.
  bool Open(Scene& scene, const AppOptions& options, std::string* error);
  // Runs the loop; with --screenshot the frame at --at seconds is written and the run ends there
  // unless --seconds asks for more.
  long Run(Scene& scene, Clock& clock, LoopSettings settings);
  const HostSystems& systems() const;

private:
  std::unique_ptr<WindowHostImpl> _impl;
};

// Opens the window and runs the game: 0 when it ends, 2 (after one error line that suggests
// --headless) when no window can be made.
int RunWindowed(Scene& scene, const AppOptions& options, LoopSettings settings = {});

}  // namespace runtime
