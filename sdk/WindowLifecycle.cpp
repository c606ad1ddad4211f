/*
 * Turns SDL events into pause, resume and quit calls on the game. The watch callback may run on a
 * foreign thread, so it only queues a report under the mutex; OnInput later empties the queue and
 * acts on it in order.
 */
#include "sdk/WindowLifecycle.h"

#include <SDL.h>

#include <mutex>
#include <vector>

#include "runtime/core/Application.h"

namespace sdk {

enum class Report { Pause, Resume, Quit };

struct WindowLifecycle::Watch {
  // Events may be added to SDL's queue from any thread.
  std::mutex mutex;
  std::vector<Report> reports;

  // SDL ignores what an event watch returns, so the 1 does not affect the event.
  static int OnEvent(void* self, SDL_Event* e) {
    auto* watch = static_cast<Watch*>(self);
    Report r;
    if (e->type == SDL_WINDOWEVENT) {
      switch (e->window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: r = Report::Pause; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED: r = Report::Resume; break;
        default: return 1;
      }
    } else if (e->type == SDL_APP_WILLENTERBACKGROUND) {
      r = Report::Pause;
    } else if (e->type == SDL_APP_DIDENTERFOREGROUND) {
      r = Report::Resume;
    } else if (e->type == SDL_APP_TERMINATING) {
      r = Report::Quit;
    } else {
      return 1;
    }
    std::lock_guard<std::mutex> lock(watch->mutex);
    watch->reports.push_back(r);
    return 1;
  }
};

WindowLifecycle::WindowLifecycle() : _watch(std::make_unique<Watch>()) {
  SDL_AddEventWatch(&Watch::OnEvent, _watch.get());
}

// Runs before _watch is destroyed, so SDL lets go of the pointer while it is still valid.
WindowLifecycle::~WindowLifecycle() { SDL_DelEventWatch(&Watch::OnEvent, _watch.get()); }

void WindowLifecycle::OnInput(runtime::Scene& scene) {
  std::vector<Report> reports;
  {
    // The swap keeps the lock short: the pause handlers run without it, so an SDL event they cause
    // can be queued without a deadlock.
    std::lock_guard<std::mutex> lock(_watch->mutex);
    reports.swap(_watch->reports);
  }
  for (Report r : reports) {
    if (r == Report::Quit) {
      runtime::Application::Quit();
      continue;
    }
    // A minimised window is also hidden (and a restored one shown): one change, one report.
    const bool pause = r == Report::Pause;
    // Reports of pause, pause, resume in one turn send true once, then false.
    if (pause == _paused) continue;
    _paused = pause;
    scene.SendApplicationPause(pause);
  }
}

void AddWindowLifecycle(runtime::Scene& scene) {
  if (!scene.GetSystem<WindowLifecycle>()) scene.AddSystem<WindowLifecycle>();
}

}  // namespace sdk
