// quaro: the game. Parses the command line, sets up the data folder, logs and content, loads the
// main scene (whose GameStart runs the staged start-up) and runs the frame loop.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "apps/quaro/GameSetup.h"
#include "runtime/app/HostLoop.h"
#include "runtime/app/Options.h"
#include "runtime/assets/Resources.h"
#include "runtime/core/Application.h"
#include "runtime/core/Clock.h"
#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/services/HttpSystem.h"
#include "runtime/services/Random.h"

namespace fs = std::filesystem;

namespace {
std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/quaro";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/quaro";
  return ".quaro";
}
}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto parsed = runtime::ParseOptions(argc, argv, &error);
  if (!parsed) {
    std::fprintf(stderr, "quaro: %s\n", error.c_str());
    return 2;
  }
  runtime::AppOptions options = *parsed;
  if (options.help) {
    std::fputs(runtime::OptionsHelp("quaro").c_str(), stdout);
    return 0;
  }

  std::string dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    std::fprintf(stderr, "quaro: cannot create the data folder %s: %s\n", dataDir.c_str(),
                 ec.message().c_str());
    return 2;
  }
  runtime::Application::SetPersistentDataPath(dataDir);
  runtime::Log::SetDevMode(options.dev);
  runtime::Log::SetLogFile((fs::path(dataDir) / "quaro.log").string());
  if (options.seed) runtime::Random::Global().Seed(*options.seed);
  runtime::Application::SetTargetFrameRate(options.fps);

  runtime::Resources::AddRoot(options.contentDir.empty() ? QUARO_CONTENT_DIR : options.contentDir);
  runtime::Resources::AddRoot(QUARO_GENERATED_CONTENT_DIR);

  runtime::Scene scene;
  runtime::AddHttpSystem(scene);
  RegisterGameComponents();
  if (!options.headless)
    runtime::Log::Info("the game window is not built yet: running headless");
  if (!LoadGameScenes()) return 1;

  std::unique_ptr<runtime::Clock> clock =
      options.fast ? runtime::MakeVirtualClock() : runtime::MakeRealClock();
  runtime::LoopSettings loop;
  loop.seconds = options.seconds;
  long frames = runtime::RunLoop(scene, *clock, loop);
  runtime::Log::Dev("quaro: " + std::to_string(frames) + " frames");
  return 0;
}
