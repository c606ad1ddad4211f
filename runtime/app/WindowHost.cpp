/*
 * Runs the game in an SDL window with an OpenGL context, and also sets up the windowless systems.
 * Opening creates the window, context and drawing device, then adds the input, render, UI and
 * audio systems to the scene. Each frame the input system drains SDL's queue and converts
 * positions into game-view pixels, using the layout recomputed on a resize. Running wraps the
 * caller's frame callback to end a screenshot run, then hands over to the shared loop. The final
 * result is an exit code.
 */
#include "runtime/app/WindowHost.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Application.h"
#include "runtime/core/Clock.h"
#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Time.h"
#include "runtime/input/Input.h"
#include "runtime/render/GlDevice.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/Screen.h"
#include "runtime/render/TextEngine.h"
#include "runtime/render/TtfTextEngine.h"
#include "runtime/ui/UiSystem.h"

namespace runtime {

// The UI system takes the render system's pointer, so render is added first. The order matches the
// windowed setup in Open.
HostSystems AddHeadlessSystems(Scene& scene) {
  HostSystems s;
  s.input = &scene.AddSystem<InputSystem>();
  s.render = &scene.AddSystem<RenderSystem>();
  s.ui = &scene.AddSystem<UiSystem>(s.render);
  s.audio = &scene.AddSystem<AudioSystem>();
  return s;
}

// Holds the SDL resources and the current layout. The input system keeps a reference to this
// object, so it must stay at one address while that system is in use.
class WindowHostImpl {
public:
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // Not owned: Open moves the device into the render system and keeps this pointer so that
  // Relayout can pass on new sizes.
  GlDevice* device = nullptr;
  HostSystems systems;
  float aspect = 540.0f / 960.0f;
  glm::ivec2 drawable{0}, origin{0}, view{0};
  bool videoInit = false;

  // Releases in reverse order of creation: the context before its window, and the window before
  // the video subsystem. Each test allows for an Open that stopped halfway.
  ~WindowHostImpl() {
    TextEngine::SetCurrent(nullptr);
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    if (videoInit) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  // The game view: the largest rectangle of the game's aspect inside the window.
  void Relayout() {
    int w = 0, h = 0;
    // Gives pixels, which can outnumber window points on a high-density display. The floor of 1
    // below keeps the divisions valid when a size comes back as 0.
    SDL_GL_GetDrawableSize(window, &w, &h);
    drawable = {std::max(1, w), std::max(1, h)};
    if (static_cast<float>(drawable.x) / drawable.y > aspect)
      view = {std::max(1, static_cast<int>(std::lround(drawable.y * aspect))), drawable.y};
    else
      view = {drawable.x, std::max(1, static_cast<int>(std::lround(drawable.x / aspect)))};
    // Centres the view between equal bars. With aspect 0.5625, a 1920x1080 drawable is too wide,
    // so the view is 608x1080 and the origin (656, 0).
    origin = (drawable - view) / 2;
    Screen::SetSize(view.x, view.y);
    if (device) device->SetWindow(drawable, origin);
  }

  // Window points (top-left origin) to game-view pixels (bottom-left origin).
  glm::vec2 ToView(float x, float y) const {
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    // Pixels per window point. In a 960x540 window with a 1920x1080 drawable both are 2, so the
    // point (480, 270) becomes (960 - 656, 1080 - 540) = (304, 540), the middle of the view.
    // Points over the bars are not clamped and fall outside the view.
    float sx = static_cast<float>(drawable.x) / std::max(1, ww), sy = static_cast<float>(drawable.y) / std::max(1, wh);
    return {x * sx - origin.x, (drawable.y - y * sy) - origin.y};
  }

  bool Open(Scene& scene, const AppOptions& o, std::string* error) {
    aspect = static_cast<float>(std::max(1, o.width)) / static_cast<float>(std::max(1, o.height));
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
      *error = SDL_GetError();
      return false;
    }
    // Set only after success, so that the destructor quits just what was started.
    videoInit = true;
    // With no display SDL quietly falls back to its offscreen driver, and the game would run on in
    // a window nobody sees. An invisible window is only right when it was asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    // Any non-empty value turns the check below off; an empty variable counts as unset.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && *asked)) {
      *error = "no display to open a window on (DISPLAY is not set)";
      return false;
    }
    bool gles = false;
    // Tries desktop OpenGL 3.3 core first, then OpenGL ES 3.0. The attributes must be set before
    // the window is created, because SDL chooses the window's pixel format from them.
    for (int attempt = 0; attempt < 2 && !context; ++attempt) {
      gles = attempt == 1;
      SDL_GL_ResetAttributes();
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
      SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
      SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
      SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
      if (!window)
        window = SDL_CreateWindow("Quaro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
      if (!window) {
        *error = SDL_GetError();
        return false;
      }
      context = SDL_GL_CreateContext(window);
      if (!context) {
        *error = SDL_GetError();
        // The window was made for one kind of context; make it again for the other.
        SDL_DestroyWindow(window);
        window = nullptr;
      }
    }
    // After two failures *error holds the second attempt's message.
    if (!context) return false;
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(0);  // the frame loop paces itself
    std::string why;
    auto dev = GlDevice::Create(reinterpret_cast<GlLoader>(&SDL_GL_GetProcAddress), gles, &why);
    if (!dev) {
      *error = why;
      return false;
    }
    // Taken before dev is moved away below; the move changes the owner, not the device's address.
    device = dev.get();
    device->SetPresent([](void* w) { SDL_GL_SwapWindow(static_cast<SDL_Window*>(w)); }, window);
    // Needs the device pointer set, so that the first layout reaches the device as well as Screen.
    Relayout();
    if (auto engine = MakeTtfTextEngine()) TextEngine::SetCurrent(std::move(engine));
    systems.input = &scene.AddSystem<SdlInputSystem>(*this);
    systems.render = &scene.AddSystem<RenderSystem>(std::move(dev));
    systems.ui = &scene.AddSystem<UiSystem>(systems.render);
    systems.audio = &scene.AddSystem<AudioSystem>(AudioSystem::OpenDeviceOrSilent());
    // An unset time is -1 and becomes 0.
    if (!o.screenshot.empty()) systems.render->RequestScreenshot(o.screenshot, std::max(0.0, o.screenshotAt));
    return true;
  }

  class SdlInputSystem final : public InputSystem {
  public:
    explicit SdlInputSystem(WindowHostImpl& host) : _host(host) {}
    const char* BackendName() const override { return "sdl"; }
    void OnInput(Scene& scene) override {
      // SDL is told only when the wish changes; _textOn remembers the last state sent.
      bool wanted = Input::textInputWanted();
      if (wanted != _textOn) {
        if (wanted) SDL_StartTextInput();
        else SDL_StopTextInput();
        _textOn = wanted;
      }
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        switch (e.type) {
          case SDL_QUIT: Application::Quit(); break;
          case SDL_WINDOWEVENT:
            // One resize can raise both events. Relayout works from the window's current size, so
            // a second call gives the same layout.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
              _host.Relayout();
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) scene.SendApplicationFocus(true);
            else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) scene.SendApplicationFocus(false);
            break;
          case SDL_MOUSEBUTTONDOWN:
          case SDL_MOUSEBUTTONUP:
            // Touch also arrives as a synthetic mouse: take it once, as touch.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            Input::PushPointer(e.type == SDL_MOUSEBUTTONDOWN ? PointerPhase::Down : PointerPhase::Up,
                               _host.ToView(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
          case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            Input::PushPointer(PointerPhase::Move, _host.ToView(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
          case SDL_FINGERDOWN:
          case SDL_FINGERMOTION:
          case SDL_FINGERUP: {
            // The first finger down claims the pointer; a second finger pressed meanwhile fails
            // the next test and is ignored until it is lifted and pressed again.
            if (e.type == SDL_FINGERDOWN && !_finger) _finger = e.tfinger.fingerId + 1;
            if (_finger != e.tfinger.fingerId + 1) break;  // one pointer: the first finger down
            int ww = 1, wh = 1;
            SDL_GetWindowSize(_host.window, &ww, &wh);
            // SDL reports fingers as fractions of the window, so they are scaled to window points
            // before ToView.
            glm::vec2 p = _host.ToView(e.tfinger.x * ww, e.tfinger.y * wh);
            PointerPhase ph = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                              : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                       : PointerPhase::Move;
            Input::PushPointer(ph, p);
            if (ph == PointerPhase::Up) _finger = 0;
            break;
          }
          case SDL_TEXTINPUT: Input::PushText(e.text.text); break;
          case SDL_KEYDOWN:
            // Auto-repeat is not filtered out, so a held Backspace keeps pushing keys.
            switch (e.key.keysym.sym) {
              case SDLK_BACKSPACE: Input::PushKey(Key::Backspace); break;
              case SDLK_DELETE: Input::PushKey(Key::Delete); break;
              case SDLK_LEFT: Input::PushKey(Key::Left); break;
              case SDLK_RIGHT: Input::PushKey(Key::Right); break;
              case SDLK_HOME: Input::PushKey(Key::Home); break;
              case SDLK_END: Input::PushKey(Key::End); break;
              case SDLK_RETURN:
              case SDLK_KP_ENTER: Input::PushKey(Key::Return); break;
              case SDLK_ESCAPE: Input::PushKey(Key::Escape); break;
              case SDLK_TAB: Input::PushKey(Key::Tab); break;
              default: break;
            }
            break;
          default: break;
        }
      }
      Input::BeginFrame();
    }

  private:
    WindowHostImpl& _host;
    bool _textOn = false;
    // The finger id plus one, because an id may itself be 0 and 0 here means no finger.
    SDL_FingerID _finger = 0;
  };
};

WindowHost::WindowHost() : _impl(std::make_unique<WindowHostImpl>()) {}
WindowHost::~WindowHost() = default;

bool WindowHost::Open(Scene& scene, const AppOptions& options, std::string* error) {
  std::string why;
  if (_impl->Open(scene, options, &why)) return true;
  if (error) *error = why;
  // Destroying the old object releases whatever was opened. Every failure in Open comes before the
  // first AddSystem, so no system in the scene refers to it.
  _impl = std::make_unique<WindowHostImpl>();
  return false;
}

const HostSystems& WindowHost::systems() const { return _impl->systems; }

long WindowHost::Run(Scene& scene, Clock& clock, LoopSettings settings) {
  RenderSystem* render = _impl->systems.render;
  // Read before the run, since the request is no longer pending once the picture is taken.
  bool stopAfterShot = render && render->screenshotPending();
  double seconds = settings.seconds;
  auto after = settings.afterFrame;
  // Captures by value: the lambda replaces settings.afterFrame and outlives the local names. With
  // a shot at 2 s and a limit of 5 s the run goes on to 5 s; with no limit it stops once the shot
  // is done.
  settings.afterFrame = [=]() {
    if (after && !after()) return false;
    // The screenshot ends a run that asked for nothing longer.
    if (stopAfterShot && render->screenshotDone() && (seconds < 0 || Time::timeAsDouble() + 1e-9 >= seconds)) return false;
    return true;
  };
  return RunLoop(scene, clock, settings);
}

// Returns 0 for success, 1 when a requested screenshot was not made, and 2 when no window could be
// opened.
int RunWindowed(Scene& scene, const AppOptions& options, LoopSettings settings) {
  WindowHost host;
  std::string error;
  if (!host.Open(scene, options, &error)) {
    Log::Error("cannot open the game window (" + error + "); run with --headless to play without one");
    return 2;
  }
  std::unique_ptr<Clock> clock = options.fast ? MakeVirtualClock() : MakeRealClock();
  // A limit set by the caller wins over the command line's.
  if (settings.seconds < 0) settings.seconds = options.seconds;
  host.Run(scene, *clock, settings);
  // Still pending means the run ended first, for instance by a quit at 3 s with --at 10.
  if (host.systems().render->screenshotPending()) {
    Log::Error("screenshot: the run ended before " + std::to_string(options.screenshotAt) + " s");
    return 1;
  }
  if (host.systems().render->screenshotDone() && !host.systems().render->screenshotOk()) return 1;
  return 0;
}

}  // namespace runtime
