/*
 * Pushes made-up SDL events into the real event queue and checks what the window lifecycle makes
 * of them, then checks that rumble fails quietly without hardware. The lifecycle tests open no
 * window: they start the event subsystem, attach the lifecycle to a scene, push events and run a
 * frame, since the pushed events take effect in RunFrame. A listener component records the pauses,
 * so both their number and their order can be compared.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "runtime/core/Core.h"
#include "sdk/SdlRumble.h"
#include "sdk/WindowLifecycle.h"

namespace {

struct PauseCounter : runtime::Component {
  std::vector<bool> pauses;
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

void PushWindowEvent(SDL_WindowEventID id) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = static_cast<Uint8>(id);
  SDL_PushEvent(&e);
}

void PushEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  SDL_PushEvent(&e);
}

// The queue is flushed before the subsystem is released, so events a test left behind cannot reach
// the next one.
struct Events {
  Events() { ok = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0; }
  ~Events() {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  bool ok = false;
};

TEST(WindowLifecycle, AMinimisedWindowPausesOnceAndARestoredOneResumesOnce) {
  Events events;
  ASSERT_TRUE(events.ok) << SDL_GetError();
  runtime::Scene scene;
  sdk::AddWindowLifecycle(scene);
  // Adding it twice must not double the reports: the exact lists below would then hold extra
  // entries.
  sdk::AddWindowLifecycle(scene);
  auto& counter = runtime::GameObject::Create("listener")->AddComponent<PauseCounter>();
  PushWindowEvent(SDL_WINDOWEVENT_SHOWN);  // the window opening is no resume
  scene.RunFrame(0.02f);
  EXPECT_TRUE(counter.pauses.empty());

  PushWindowEvent(SDL_WINDOWEVENT_HIDDEN);
  PushWindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  EXPECT_TRUE(counter.pauses.empty());  // reported on the next frame, not from inside SDL
  scene.RunFrame(0.02f);
  EXPECT_EQ(counter.pauses, (std::vector<bool>{true}));
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);  // focus is not a pause
  PushWindowEvent(SDL_WINDOWEVENT_RESTORED);
  PushWindowEvent(SDL_WINDOWEVENT_SHOWN);
  scene.RunFrame(0.02f);
  EXPECT_EQ(counter.pauses, (std::vector<bool>{true, false}));
  PushEvent(SDL_APP_WILLENTERBACKGROUND);
  // Both events fall into one frame, and both changes must still be reported rather than only the
  // final state.
  PushEvent(SDL_APP_DIDENTERFOREGROUND);
  scene.RunFrame(0.02f);
  EXPECT_EQ(counter.pauses, (std::vector<bool>{true, false, true, false}));
}

TEST(WindowLifecycle, TheSystemsTerminationQuitsTheGame) {
  Events events;
  ASSERT_TRUE(events.ok) << SDL_GetError();
  runtime::Scene scene;
  sdk::AddWindowLifecycle(scene);
  // The quit flag outlives a scene, so it is cleared before the test and again after it.
  runtime::Application::ResetQuit();
  PushEvent(SDL_APP_TERMINATING);
  scene.RunFrame(0.02f);
  EXPECT_TRUE(runtime::Application::QuitRequested());
  runtime::Application::ResetQuit();
}

TEST(SdlRumble, WithoutAControllerThatRumblesVibratingDoesNothing) {
  // Only where the machine has no joystick: that is the case this test is about.
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) GTEST_SKIP() << "no joystick support: " << SDL_GetError();
  const int devices = SDL_NumJoysticks();
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  if (devices > 0) GTEST_SKIP() << "this machine has a joystick";
  sdk::SdlRumble rumble;
  EXPECT_FALSE(rumble.Vibrate());
  EXPECT_FALSE(rumble.Vibrate());
}
}  // namespace
