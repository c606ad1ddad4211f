// quaro: the game. Parses the command line, sets up the data folder, logs and content, puts the
// desktop SDK in place, opens the window (or runs headless), loads the main scene (whose GameStart
// runs the staged start-up) and runs the frame loop. The end of the run, a closed window, Ctrl+C or
// a termination request all end with the quit notification, which saves the player record.
#include <csignal>
#include <cstdint>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "apps/quaro/FrameStats.h"
#include "apps/quaro/GameSetup.h"
#include "game/autoplay/Autoplayer.h"
#include "game/autoplay/PlayDays.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/net/HttpQuaroManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/records/UserData.h"
#include "game/shell/GameContext.h"
#include "game/ui/PanelBases.h"
#include "game/ui/UIQuaroManager.h"
#include "runtime/app/HostLoop.h"
#include "runtime/app/Options.h"
#include "runtime/app/WindowHost.h"
#include "runtime/assets/Resources.h"
#include "runtime/core/Application.h"
#include "runtime/core/Clock.h"
#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Time.h"
#include "runtime/render/Screen.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/services/Random.h"
#include "runtime/services/WallClock.h"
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

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) runtime::Log::Error("cannot write " + path);
  return static_cast<bool>(out);
}

// Nothing over the board: no screen open but the HUD, no message box, no input mask.
bool BoardInView() {
  UIQuaroManager* ui = UIQuaroManager::Instance();
  if (!ui) return true;
  if (ui->MaskCount() > 0) return false;
  if (auto* box = ui->MessageQuaroPanel.Get(); box && box->gameObject().activeInHierarchy()) return false;
  const runtime::Component* hud = ui->MainQuaroPanel.Get();
  for (const auto& [name, panel] : ui->Panels)
    if (BasePanel* p = panel.Get(); p && p != hud && p->gameObject().activeInHierarchy()) return false;
  return true;
}

// The calendar's first morning in fast autoplay runs: fixed, so a run does not depend on its date.
constexpr runtime::CalendarTime kFirstPlayDay{2026, 3, 2, 9, 0, 0, 0};
}  // namespace

int main(int argc, char** argv) {
  // Made first, so it knows when main began.
  auto frameStats = std::make_unique<FrameStats>();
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

  // Every manager of the game, for the whole run; the scene below goes first.
  GameContext context;
  RegisterGameComponents();
  if (!ConfigureGame(options, dataDir, &error)) {
    std::fprintf(stderr, "quaro: %s\n", error.c_str());
    return 2;
  }

  runtime::Scene scene;
  std::unique_ptr<runtime::WindowHost> window;
  runtime::RenderSystem* render = nullptr;
  // A run that ends at a game level takes its screenshot (without --at) of its last frame.
  const bool shotAtEnd = options.untilLevel > 0 && !options.screenshot.empty() && options.screenshotAt < 0;
  if (options.headless) {
    // No window, but the same view size: the UI lays out and takes the pointer as it would in one.
    runtime::Screen::SetSize(options.width, options.height);
    runtime::AddHeadlessSystems(scene);
  } else {
    window = std::make_unique<runtime::WindowHost>();
    runtime::AppOptions windowOptions = options;
    if (shotAtEnd) windowOptions.screenshot.clear();
    if (!window->Open(scene, windowOptions, &error)) {
      runtime::Log::Error("cannot open the game window (" + error + "); run with --headless to play without one");
      return 2;
    }
    render = window->systems().render;
    if (render) render->SetDrawEvery(options.drawEvery);
    sdk::AddWindowLifecycle(scene);
  }
  AddGameSystems(scene);
  if (!LoadGameScenes()) return 1;

  // The built-in player, and in fast runs a calendar that follows game time, so days pass.
  std::unique_ptr<autoplay::PlayDays> days;
  std::unique_ptr<autoplay::Autoplayer> player;
  if (options.autoplay) {
    autoplay::AutoplaySettings settings;
    settings.seed = options.seed ? *options.seed : std::random_device{}();
    settings.adsShown = &AdvertisementsAsked;
    if (!options.adRevenue.empty()) {
      const auto revenue = autoplay::ParseAdRevenue(options.adRevenue);
      if (!revenue) {
        std::fprintf(stderr, "quaro: --ad-revenue needs two amounts such as 0.0200,0.0080 (at most four decimals)\n");
        return 2;
      }
      settings.adRevenue = *revenue;
    }
    if (options.fast) {
      days = std::make_unique<autoplay::PlayDays>([] { return runtime::Time::timeAsDouble(); }, kFirstPlayDay,
                                                  options.dayMinutes * 60.0);
      runtime::WallClock::SetCurrent(days.get());
      settings.dayAt = [d = days.get()](double t) { return d->DayAt(t); };
      settings.daySeconds = days->sessionSeconds();
    }
    player = std::make_unique<autoplay::Autoplayer>(std::move(settings));
  }
  // A fast run's days pass faster than the server's: every server request says what time it is
  // for the game (a server started with --test-clock takes it as its "now"). The calendar of a
  // fast autoplay run, else the machine's clock.
  if (options.fast) {
    HttpQuaroManager::Instance().TestClock = [d = days.get()]() -> int64_t {
      return d ? d->Now().SecondsSince1970() : static_cast<int64_t>(std::time(nullptr));
    };
  }

  std::unique_ptr<runtime::Clock> clock = options.fast ? runtime::MakeVirtualClock() : runtime::MakeRealClock();
  runtime::LoopSettings loop;
  loop.seconds = options.seconds;
  FrameStats* stats = nullptr;
  if (!options.frameStats.empty()) stats = &scene.AddSystem<FrameStats>(std::move(*frameStats));
  bool levelReached = false, ending = false;
  double reachedAt = 0;
  loop.afterFrame = [&player, stats, &options, render, shotAtEnd, &levelReached, &ending, &reachedAt] {
    if (player) player->AfterFrame();
    if (options.untilLevel > 0) {
      const double now = runtime::Time::timeAsDouble();
      const UserData* record = UserQuaroManager::Instance().Record();
      if (!levelReached && record && record->GameLevel >= options.untilLevel) {
        levelReached = true;
        reachedAt = now;
        runtime::Log::Info("quaro: game level " + std::to_string(record->GameLevel) + " reached at " +
                           std::to_string(now) + " s");
      }
      // The run ends on the first frame after that with the board in view (no screen over it;
      // at most a minute later), and that frame is the last picture, drawn on the frame after.
      if (levelReached && !ending && (BoardInView() || now - reachedAt > 60)) {
        ending = true;
        if (shotAtEnd && render) render->RequestScreenshot(options.screenshot, now);
      }
      if (ending && !(render && render->screenshotPending())) return false;
    }
    if (stats) {
      const auto& logic = GameLogic::QuaroGameLogicManager::Instance();
      stats->FrameDone(static_cast<bool>(logic.Game) && logic.GameData != nullptr, logic.EnemyCount(),
                       runtime::Time::timeAsDouble());
    }
    return g_stopRequested == 0;
  };
  const long frames = window ? window->Run(scene, *clock, loop) : runtime::RunLoop(scene, *clock, loop);
  runtime::Log::Dev("quaro: " + std::to_string(frames) + " frames");
  if (options.headless && !player) {
    // Nobody drags a car in a headless run without the built-in player: say so, rather than end
    // in silence.
    const UserData* record = UserQuaroManager::Instance().Record();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.0f", runtime::Time::timeAsDouble());
    runtime::Log::Info(std::string("quaro: ") + seconds + " s of game time without a window and without a player: " +
                       "no car was launched (game level " + std::to_string(record ? record->GameLevel : 0) + ", " +
                       std::to_string(GameLogic::QuaroGameLogicManager::Instance().EnemyCount()) +
                       " cars on the street, the record saved in " + dataDir + "); --autoplay lets the built-in " +
                       "player play, --fast runs the time as fast as the machine can");
  }

  int result = 0;
  if (options.untilLevel > 0 && !levelReached) {
    // Asked to play to a level: not getting there is a failed run (and has no last picture).
    const UserData* record = UserQuaroManager::Instance().Record();
    runtime::Log::Error("quaro: the run ended at game level " + std::to_string(record ? record->GameLevel : 0) +
                        ", before level " + std::to_string(options.untilLevel));
    result = 1;
  } else {
    result = ScreenshotResult(render, options);
  }
  if (stats && !stats->Write(options.frameStats)) {
    std::fprintf(stderr, "quaro: cannot write the frame statistics to %s\n", options.frameStats.c_str());
    result = 1;
  }
  if (player) {
    autoplay::EconomyReport report = player->Finish();
    if (options.ads == "fail")
      for (const auto& [kind, n] : report.adsByKind) report.adsFailed += n;
    std::fputs(report.SummaryTable().c_str(), stdout);
    std::fflush(stdout);
    if (!options.report.empty() && !WriteFile(options.report, report.ToJson())) result = 1;
    if (!options.reportSvg.empty() && !WriteFile(options.reportSvg, report.ToSvg())) result = 1;
  }
  runtime::WallClock::SetCurrent(nullptr);
  return result;
}
