// quaro: the game. Parses the command line, sets up the data folder, logs and content, puts the
// desktop SDK in place, opens the window (or runs headless), loads the main scene (whose GameStart
// runs the staged start-up) and runs the frame loop. The end of the run, a closed window, Ctrl+C or
// a termination request all end with the quit notification, which saves the player record.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/quaro/GameSetup.h"
#include "runtime/app/HostLoop.h"
#include "runtime/app/Options.h"
#include "runtime/app/WindowHost.h"
#include "runtime/assets/Resources.h"
#include "runtime/core/Application.h"
#include "runtime/core/Clock.h"
#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/services/Random.h"
#include "sdk/WindowLifecycle.h"

namespace fs = std::filesystem;

namespace {
volatile std::sig_atomic_t g_stopRequested = 0;
void OnStopSignal(int) { g_stopRequested = 1; }

std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/quaro";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/quaro";
  return ".quaro";
}

// A windowed run's screenshot must have been written.
int ScreenshotResult(const runtime::RenderSystem* render, const runtime::AppOptions& options) {
  if (!render || options.screenshot.empty()) return 0;
  if (render->screenshotPending()) {
    runtime::Log::Error("screenshot: the run ended before " + std::to_string(options.screenshotAt) + " s");
    return 1;
  }
  return render->screenshotOk() ? 0 : 1;
}
}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto parsed = runtime::ParseOptions(argc, argv, &error);
  if (!parsed) {
    std::fprintf(stderr, "quaro: %s\n", error.c_str());
    return 2;
  }
  const runtime::AppOptions options = *parsed;
  if (options.help) {
    std::fputs(runtime::OptionsHelp("quaro").c_str(), stdout);
    return 0;
  }
  if (options.autoplay) {
    std::fprintf(stderr, "quaro: --autoplay is not built yet (there is no built-in player); run without it\n");
    return 2;
  }
  if (options.headless && !options.screenshot.empty()) {
    std::fprintf(stderr, "quaro: --screenshot needs the window (leave out --headless)\n");
    return 2;
  }

  const std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    std::fprintf(stderr, "quaro: cannot create the data folder %s: %s\n", dataDir.c_str(), ec.message().c_str());
    return 2;
  }
  runtime::Application::SetPersistentDataPath(dataDir);
  runtime::Log::SetDevMode(options.dev);
  runtime::Log::SetLogFile((fs::path(dataDir) / "quaro.log").string());
  if (options.seed) runtime::Random::Global().Seed(*options.seed);
  runtime::Application::SetTargetFrameRate(options.fps);

  runtime::Resources::AddRoot(options.contentDir.empty() ? QUARO_CONTENT_DIR : options.contentDir);
  runtime::Resources::AddRoot(QUARO_GENERATED_CONTENT_DIR);

  std::signal(SIGINT, &OnStopSignal);
  std::signal(SIGTERM, &OnStopSignal);

  RegisterGameComponents();
  if (!ConfigureGame(options, dataDir, &error)) {
    std::fprintf(stderr, "quaro: %s\n", error.c_str());
    return 2;
  }

  runtime::Scene scene;
  std::unique_ptr<runtime::WindowHost> window;
  const runtime::RenderSystem* render = nullptr;
  if (options.headless) {
    runtime::AddHeadlessSystems(scene);
  } else {
    window = std::make_unique<runtime::WindowHost>();
    if (!window->Open(scene, options, &error)) {
      runtime::Log::Error("cannot open the game window (" + error + "); run with --headless to play without one");
      return 2;
    }
    render = window->systems().render;
    sdk::AddWindowLifecycle(scene);
  }
  AddGameSystems(scene);
  if (!LoadGameScenes()) return 1;

  std::unique_ptr<runtime::Clock> clock = options.fast ? runtime::MakeVirtualClock() : runtime::MakeRealClock();
  runtime::LoopSettings loop;
  loop.seconds = options.seconds;
  loop.afterFrame = [] { return g_stopRequested == 0; };
  const long frames = window ? window->Run(scene, *clock, loop) : runtime::RunLoop(scene, *clock, loop);
  runtime::Log::Dev("quaro: " + std::to_string(frames) + " frames");
  return ScreenshotResult(render, options);
}
