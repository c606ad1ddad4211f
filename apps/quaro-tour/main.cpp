// quaro-tour DIR: opens each screen of the game in turn over the board, in a window, for every
// language of the text table, and writes DIR/<class>.<language>.png (540 x 960) with DIR/tour.json:
// each picture with its checks (texts fit their boxes, buttons are inside the screen, apart and
// large enough to touch, texts stand out from what is behind them). Exits 1 when a check failed,
// 2 when it could not run. Runs on any machine with SDL_VIDEODRIVER=offscreen.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/quaro-tour/RewardTour.h"
#include "apps/quaro-tour/TourChecks.h"
#include "apps/quaro/GameSetup.h"
#include "game/board/BoardStartUp.h"
#include "game/platform/AudioQuaroManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/LevelResultScreens.h"
#include "game/screens/MainQuaroPanel.h"
#include "game/screens/PermanentScreens.h"
#include "game/screens/Screens.h"
#include "game/screens/SettingsScreens.h"
#include "game/shell/GameContext.h"
#include "game/shell/GameStart.h"
#include "game/tables/TableQuaroManager.h"
#include "game/tables/TextTable.h"
#include "game/shell/GameContext.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/UIUtil.h"
#include "game/ui/Widgets.h"
#include "runtime/app/Options.h"
#include "runtime/app/WindowHost.h"
#include "runtime/assets/Resources.h"
#include "runtime/core/Application.h"
#include "runtime/core/Clock.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"
#include "runtime/render/ImageIO.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/Screen.h"
#include "runtime/services/KeyValueStore.h"
#include "runtime/services/Random.h"

namespace fs = std::filesystem;

namespace {

struct Language {
  // Both point at string literals, so nothing here owns or frees them.
  const char* language;
  const char* country;
};
// The sixteen languages of the text table, each with a country that reads it.
const Language kLanguages[] = {{"zh", "CN"}, {"en", "US"}, {"ja", "JP"}, {"pt", "BR"}, {"ko", "KR"}, {"de", "DE"},
                               {"fr", "FR"}, {"id", "ID"}, {"ru", "RU"}, {"bn", "BD"}, {"ne", "NP"}, {"ar", "AE"},
                               {"ur", "PK"}, {"es", "MX"}, {"hi", "IN"}, {"fil", "PH"}};

// Only the languages named in QUARO_TOUR_LANGUAGES ("ar,zh"), when it is set: a quick look at a few.
std::vector<Language> TourLanguages() {
  const char* only = std::getenv("QUARO_TOUR_LANGUAGES");
  std::vector<Language> out;
  for (const Language& l : kLanguages)
    if (!only || !*only || ("," + std::string(only) + ",").find("," + std::string(l.language) + ",") != std::string::npos)
      out.push_back(l);
  if (out.empty()) out.assign(std::begin(kLanguages), std::end(kLanguages));
  return out;
}

// The English texts that the language writes otherwise: seen on its screens, they are English
// shown to a player who reads something else.
std::set<std::string> EnglishOnly(const std::string& language) {
  std::set<std::string> out;
  const auto& table = TableQuaroManager::Instance().TextTable;
  if (!table || language == "en") return out;
  for (const TextInfo& info : table->list)
    if (info.TextFor(language) != info.en) out.insert(info.en);
  return out;
}

// One screen of the tour: how to open it, the node its checks look at, how to close it.
struct TourScreen {
  // Becomes part of the picture's file name and the "class" value in tour.json, so it has to be
  // unique among the screens.
  std::string name;
  // May return null, which Tour reports as a screen that did not open.
  std::function<runtime::GameObject*()> open;
  std::function<void()> close;
};

// Dereferences without a test, so it may be used only after main has loaded the scenes and seen
// that the manager exists.
UIQuaroManager& Ui() { return *UIQuaroManager::Instance(); }

runtime::GameObject* Panel(const char* key) {
  BasePanel* panel = Ui().ShowPanel(key, {}, {});
  return panel ? &panel->gameObject() : nullptr;
}

// Narrows a panel to its "main" child for the recorded rectangle, and falls back to the panel
// itself when there is none.
runtime::GameObject* MainOf(runtime::GameObject* root) {
  if (!root) return nullptr;
  runtime::Transform* main = root->transform().Find("main");
  return main ? &main->gameObject() : root;
}

std::vector<TourScreen> Screens() {
  std::vector<TourScreen> s;
  // The board phase has already opened this panel, so open only looks it up and close leaves it in
  // place.
  s.push_back({"MainQuaroPanel", [] { return Ui().MainQuaroPanel ? &Ui().MainQuaroPanel->gameObject() : nullptr; }, [] {}});
  // The closures copy key, a pointer to a string literal, so it stays valid after the loop.
  for (const char* key : {"SettingQuaroPanel", "AppraiseQuaroPanel", "GuideQuaroPanel", "PassLevelSuccessQuaroPanel",
                          "PassLevelFailQuaroPanel", "ReplayQuaroPanel"})
    s.push_back({key, [key] { return Panel(key); }, [key] { Ui().HidePanel(key); }});
  // r refers into a temporary list that is gone after the loop, so the closures below capture it
  // by value.
  for (const RewardTourScreen& r : RewardTourScreens())
    s.push_back({r.key,
                 [r] {
                   // Has to run first: the object and the panel may read what this hook puts into
                   // the player data.
                   r.before();
                   BasePanel* panel = Ui().ShowPanel(r.key, r.object(), {});
                   return panel ? &panel->gameObject() : nullptr;
                 },
                 [r] {
                   // Closing also runs for a panel that never opened or has closed itself, hence
                   // the test. The after hook runs in either case, so nothing from before is left
                   // behind.
                   if (Ui().IsOpen(r.key)) Ui().HidePanel(r.key);
                   r.after();
                 }});
  s.push_back({"MessageQuaroPanel",
               [] {
                 // The manager already holds this panel, so it is shown through its own call and
                 // closed with Hide instead of ShowPanel and HidePanel.
                 Ui().MessageQuaroPanel->ShowMessage(81, nullptr, "tour");
                 return &Ui().MessageQuaroPanel->gameObject();
               },
               [] { static_cast<MessageQuaroPanel*>(Ui().MessageQuaroPanel.Get())->Hide(); }});
  s.push_back({"LoadingPanel",
               [] {
                 Ui().SetLoadingPanel(true);
                 return &Ui().LoadingPanel->gameObject();
               },
               [] { Ui().SetLoadingPanel(false); }});
  return s;
}

// A player in the middle of a run: a long balance, a level with a skin unlock, one power-up in
// stock and one to get.
void MakePlayer(const Language& l) {
  auto& users = UserQuaroManager::Instance();
  // The record so far (the board's cars stay), with this player's balances.
  auto data = users.Record() ? std::make_unique<UserData>(*users.Record()) : std::make_unique<UserData>();
  data->Gold.cents = 123456;
  data->Coin = 12500;
  data->Level = 5;
  data->BombCarCount = 2;
  data->DoubleCarCount = 0;
  data->Car2048Count = 3;
  data->GetCoinRemainTimes = 10;
  data->CarMaxNumber = 128;
  data->GuideIndex = 1;
  users.UseRecord(std::move(data));
  users.Language = l.language;
  users.CountryCode = l.country;
  users.CountryLanguageCode = std::string(l.language) + "-" + l.country;
  UIUtil::ResetCaches();
  if (UIQuaroManager* ui = UIQuaroManager::Instance()) ui->ApplyLanguage();
}

class Tour {
public:
  Tour(fs::path dir, runtime::RenderSystem* render)
      : _dir(std::move(dir)), _render(render), _screens(Screens()), _languages(TourLanguages()) {}

  // One step per frame; false when the tour is over.
  bool Step() {
    const double now = runtime::Time::timeAsDouble();
    if (now < _waitUntil) return true;
    switch (_phase) {
      case Phase::Language: return StartLanguage();
      case Phase::Open: {
        const TourScreen& s = _screens[_screen];
        // What the screen logs while it opens and shows: a picture it asks for and does not
        // find is a check that fails.
        _log = std::make_unique<runtime::Log::Capture>();
        _root = runtime::Ref<runtime::GameObject>(s.open());
        if (!_root) Problem(s.name + ": did not open");
        _phase = Phase::Shoot;
        _waitUntil = now + 0.6;  // the pop-in animation is over after 0.25 s
        return true;
      }
      case Phase::Shoot:
        _shot = (_dir / (ShotName() + ".png")).string();
        _render->RequestScreenshot(_shot, now);
        _phase = Phase::Check;
        return true;
      case Phase::Check: {
        if (_render->screenshotPending()) return true;
        Record();
        _screens[_screen].close();
        _phase = ++_screen < _screens.size() ? Phase::Open : Phase::Language;
        _waitUntil = now + 0.35;
        return true;
      }
      case Phase::Board:
        if (_render->screenshotPending()) return true;
        _entries.push_back({{"file", fs::path(_shot).filename().string()}, {"class", "Board"}, {"language", Current().language},
                            {"direction", Direction()}});
        if (auto* ui = UIQuaroManager::Instance()) ui->MainQuaroPanel = runtime::Ref<HudPanelBase>(ui->ShowPanel<MainQuaroPanel>());
        _phase = Phase::Open;
        _waitUntil = now + 0.3;
        return true;
    }
    return false;
  }

  int Finish() {
    nlohmann::json doc;
    doc["width"] = runtime::Screen::width();
    doc["height"] = runtime::Screen::height();
    doc["pictures"] = _entries;
    doc["problems"] = _problems;
    bool passed = _problems.empty();
    // An entry without "passed" counts as true. One failed entry is enough to fail the run, as is
    // anything in _problems.
    for (const auto& e : _entries) passed = passed && e.value("passed", true);
    doc["passed"] = passed;
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // summary is printed.
    std::ofstream(_dir / "tour.json") << doc.dump(2) << "\n";
    std::printf("tour: %zu pictures in %s, %s\n", _entries.size(), _dir.c_str(), passed ? "every check passed" : "some checks FAILED");
    return passed ? 0 : 1;
  }

private:
  enum class Phase { Language, Board, Open, Shoot, Check };

  std::string ShotName() const { return _screens[_screen].name + "." + Current().language; }
  const Language& Current() const { return _languages[_language - 1]; }
  std::string Direction() const { return Ui().IsRightToLeft() ? "rtl" : "ltr"; }

  bool StartLanguage() {
    if (_language >= _languages.size()) return false;
    const Language& l = _languages[_language++];
    _englishOnly = EnglishOnly(l.language);
    if (auto* ui = UIQuaroManager::Instance(); ui && ui->MainQuaroPanel) {
      ui->HidePanel(MainQuaroPanel::kPanelName);
      ui->MainQuaroPanel = nullptr;
    }
    MakePlayer(l);
    // Labels already on screen take the new language.
    for (TextUtil* label : Ui().gameObject().GetComponentsInChildren<TextUtil>(true)) label->Refresh();
    _screen = 0;
    _shot = (_dir / (std::string("Board.") + l.language + ".png")).string();
    _render->RequestScreenshot(_shot, runtime::Time::timeAsDouble());
    _phase = Phase::Board;
    return true;
  }

  void Record() {
    const TourScreen& s = _screens[_screen];
    nlohmann::json e{{"file", fs::path(_shot).filename().string()}, {"class", s.name},
                     {"language", Current().language}, {"direction", Direction()}};
    // The lines the screen logged go to the log as they would have, and its missing pictures
    // into its checks.
    tour::ScreenContext context;
    context.englishOnly = &_englishOnly;
    context.rightToLeft = Ui().IsRightToLeft();
    if (_log) {
      const std::vector<runtime::LogLine> lines = _log->Lines();
      _log.reset();
      for (const runtime::LogLine& line : lines) {
        if (line.text.find("GetSprite not find") != std::string::npos) context.missingSprites.push_back(line.text);
        if (line.level == runtime::LogLevel::Error) runtime::Log::Error(line.text);
      }
    }
    runtime::ImageRgba picture;
    std::vector<uint8_t> bytes;
    std::string why;
    if (!_render->screenshotOk() || !runtime::ReadFileBytes(_shot, bytes) || !runtime::DecodeImage(bytes, picture, &why)) {
      Problem(s.name + ": no picture " + why);
      e["passed"] = false;
    } else if (runtime::GameObject* root = _root.Get()) {
      const tour::ScreenRect r = tour::RectOf(*MainOf(root));
      e["panelRect"] = {r.x0, r.y0, r.x1, r.y1};
      e["checks"] = tour::CheckScreen(*root, picture, context);
      e["passed"] = e["checks"]["passed"];
    } else {
      e["passed"] = false;
    }
    _entries.push_back(e);
  }

  void Problem(const std::string& what) {
    runtime::Log::Error("tour: " + what);
    // Kept besides the log because one line here makes Finish fail the run.
    _problems.push_back(what);
  }

  fs::path _dir;
  runtime::RenderSystem* _render;
  std::vector<TourScreen> _screens;
  std::vector<Language> _languages;
  std::set<std::string> _englishOnly;
  std::unique_ptr<runtime::Log::Capture> _log;
  // Index of the next language to start, not of the one being shown.
  size_t _language = 0;
  size_t _screen = 0;
  Phase _phase = Phase::Language;
  // Leaves the game 0.3 s to settle before the first round.
  double _waitUntil = 0.3;
  std::string _shot;
  // Set by Open and read in Record some frames later, where it is tested again in case the panel
  // has gone.
  runtime::Ref<runtime::GameObject> _root;
  nlohmann::json _entries = nlohmann::json::array();
  std::vector<std::string> _problems;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quaro-tour DIR\n");
    return 2;
  }
  const fs::path dir = fs::absolute(argv[1]);
  std::error_code ec;
  fs::create_directories(dir / "data", ec);
  if (ec) {
    std::fprintf(stderr, "quaro-tour: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
    return 2;
  }
  runtime::AppOptions options;
  options.fast = true;
  options.country = "US";
  options.dataDir = (dir / "data").string();
  runtime::Application::SetPersistentDataPath(options.dataDir);
  runtime::Log::SetLogFile((dir / "data" / "tour.log").string());
  runtime::Random::Global().Seed(7);
  runtime::Resources::AddRoot(QUARO_CONTENT_DIR);
  runtime::Resources::AddRoot(QUARO_GENERATED_CONTENT_DIR);

  // The tour's managers: the record in memory, no server.
  GameContext::BackEnds backEnds;
  backEnds.store = std::make_unique<runtime::MemoryKeyValueStore>();
  GameContext context(std::move(backEnds));
  RegisterGameComponents();
  // The tour sets the game up itself: no server, no start-up routine.
  GameStart::SetStartUp(nullptr);
  std::string error;
  if (!ConfigureGame(options, options.dataDir, &error)) {
    std::fprintf(stderr, "quaro-tour: %s\n", error.c_str());
    return 2;
  }
  GameContext::ConnectScreens();

  runtime::Scene scene;
  runtime::WindowHost window;
  if (!window.Open(scene, options, &error)) {
    std::fprintf(stderr, "quaro-tour: no window (%s); run with SDL_VIDEODRIVER=offscreen\n", error.c_str());
    return 2;
  }
  AddGameSystems(scene);
  if (!LoadGameScenes() || !UIQuaroManager::Instance()) return 2;
  TextLanguage::SetSource([] { return UserQuaroManager::Instance().Language; });
  if (!TableQuaroManager::Instance().Init()) return 2;
  MakePlayer(TourLanguages().front());
  AudioQuaroManager::Instance().Init();
  Ui().Init();
  Ui().SetLoadingPanel(false);
  GameLogic::StartBoard();

  Tour tour(dir, window.systems().render);
  auto clock = runtime::MakeVirtualClock();
  runtime::LoopSettings loop;
  loop.afterFrame = [&tour] { return tour.Step(); };
  window.Run(scene, *clock, loop);
  return tour.Finish();
}
