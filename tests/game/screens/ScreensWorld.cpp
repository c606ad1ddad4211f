/*
 * Starts the game's own managers, UI scene and screens on a headless scene, with the server and
 * the native part replaced by recorders. Construction goes from the context through components,
 * content roots, scene, player record and tables to the UI root, and only then connects the
 * screens and puts the event log between them and the board. Tests move time on with Frames or
 * Seconds and read the results from the record, the log, the native call list and the live nodes.
 */
#include "tests/game/screens/ScreensWorld.h"

#include <gtest/gtest.h>

#include "game/board/QuaroGameLogicManager.h"
#include "game/platform/AndroidSdk.h"
#include "game/platform/AudioQuaroManager.h"
#include "game/platform/NativeClass.h"
#include "game/platform/NativeMessages.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/MainQuaroPanel.h"
#include "game/screens/Screens.h"
#include "game/shell/GameContext.h"
#include "game/shell/GameStart.h"
#include "game/shell/ShellComponents.h"
#include "game/tables/TableQuaroManager.h"
#include "game/tables/TextTable.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/UIUtil.h"
#include "game/ui/Widgets.h"
#include "runtime/app/WindowHost.h"
#include "runtime/assets/Resources.h"
#include "runtime/core/Core.h"
#include "runtime/input/Input.h"
#include "runtime/render/RenderComponents.h"
#include "runtime/render/Screen.h"
#include "runtime/services/CurrencyFormat.h"
#include "runtime/services/HttpSystem.h"
#include "runtime/services/KeyValueStore.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiComponents.h"
#include "tests/support/ProfileAccess.h"

namespace screenstest {

ScreensWorld::ScreensWorld(const std::string& language, const std::string& country) {
  // A game context of its own: fresh managers, the record's store in memory, a scripted server.
  GameContext::BackEnds backEnds = GameContext::NullBackEnds();
  auto transport = std::make_unique<runtime::ScriptedHttpTransport>();
  // The context will own the transport. This pointer is kept for scripting answers and is valid
  // until the context is reset.
  _http = transport.get();
  backEnds.http = std::move(transport);
  _context = std::make_unique<GameContext>(std::move(backEnds));
  // These caches and the input state are process-wide and would carry over from an earlier world
  // in the same test run.
  UIUtil::ResetCaches();
  runtime::CurrencyFormat::ClearCache();
  runtime::Input::Reset();
  runtime::Screen::SetSize(540, 960);
  NativeMessages::Clear();
  runtime::RegisterCoreComponents();
  runtime::RegisterRenderComponents();
  runtime::RegisterUiComponents();
  RegisterShellComponents();  // the board's and the screens' components too

  _nativeCalls = std::make_shared<std::vector<std::string>>();
  auto native = std::make_shared<NativeClass>(AndroidSdk::kClassName);
  for (const char* method : {"onPlayVideoZVM", "onPlayInterZVM", "onAppReviewZVM"})
    native->AddStaticMethod(method, 0, [calls = _nativeCalls, method](const std::vector<std::string>&) -> NativeValue {
      calls->emplace_back(method);
      return {};
    });
  NativeClassRegistry::Register(native);

  // Roots left by another test are dropped first, so that assets come from these two folders only.
  runtime::Resources::ClearRoots();
  runtime::Resources::AddRoot(QUARO_TEST_CONTENT_DIR);
  runtime::Resources::AddRoot(QUARO_TEST_GENERATED_CONTENT_DIR);
  runtime::Resources::Refresh();

  _scene = std::make_unique<runtime::Scene>();
  runtime::AddHeadlessSystems(*_scene);
  runtime::AddHttpSystem(*_scene);

  GameStart::SetStartUp(nullptr);
  runtime::GameObject::Create("GameStart")->AddComponent<GameStart>();
  runtime::GameObject::Create("Audios");

  auto& users = UserQuaroManager::Instance();
  ProfileTestAccess::Slot() = std::make_unique<UserData>();
  users.Language = language;
  users.CountryCode = country;
  users.CountryLanguageCode = language + "-" + country;
  // The source is a function that reads the manager's current language, not a copy of the
  // constructor's argument, so a test may change the language later.
  TextLanguage::SetSource([] { return UserQuaroManager::Instance().Language; });
  TableQuaroManager::Instance().Init();
  users.InitTotalExp();
  AudioQuaroManager::Instance().Init();

  runtime::GameObject* root = runtime::Resources::Instantiate("Prefab/UI/UIRoot");
  // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
  EXPECT_NE(root, nullptr) << "the UI scene template is missing";
  GameContext::ConnectScreens();
  auto& board = GameLogic::QuaroGameLogicManager::Instance();
  // The log wraps the receiver the board has at this moment, so this must come after
  // ConnectScreens. Wrapping earlier would pass the events on to the wrong receiver.
  _board = std::make_shared<BoardEventLog>(board.SharedEvents());
  board.SetEvents(_board);
  // Without the UI root there may be no manager. The failure is already reported above, so the
  // set-up just goes on.
  if (UIQuaroManager* manager = UIQuaroManager::Instance()) {
    manager->Init();
    manager->LoadingPanel->gameObject().SetActive(false);
  }
  Frames(1);
}

// Tweens are stopped before the scene whose objects they may move is destroyed, and the scene goes
// before the context, so its components are gone before the managers they use.
ScreensWorld::~ScreensWorld() {
  runtime::Tweens::KillAll();
  _scene.reset();
  NativeClassRegistry::Unregister(AndroidSdk::kClassName);
  NativeMessages::Clear();
  runtime::Input::Reset();
  _context.reset();
  UIUtil::ResetCaches();
}

int BoardEventLog::Count(const std::string& event) const {
  return static_cast<int>(std::count(events.begin(), events.end(), event));
}
void BoardEventLog::InputHeld(bool on) {
  events.push_back(on ? "InputHeld(true)" : "InputHeld(false)");
  // Taken before the event is passed on, so the screens' reaction cannot change the value first.
  // The starting value of -1 marks "not yet held", and later holds leave the number alone.
  if (on && carMaxAtFirstHold < 0) carMaxAtFirstHold = ProfileTestAccess::Slot()->CarMaxNumber;
  _screens->InputHeld(on);
}
void BoardEventLog::BoardRefreshed() {
  events.push_back("BoardRefreshed");
  _screens->BoardRefreshed();
}

UIQuaroManager& ScreensWorld::ui() { return *UIQuaroManager::Instance(); }
UserData& ScreensWorld::record() { return *ProfileTestAccess::Slot(); }

int ScreensWorld::NativeCalls(const std::string& method) const {
  return static_cast<int>(std::count(_nativeCalls->begin(), _nativeCalls->end(), method));
}

MainQuaroPanel& ScreensWorld::OpenHud() {
  MainQuaroPanel* hud = ui().ShowPanel<MainQuaroPanel>();
  EXPECT_NE(hud, nullptr);
  // ShowPanel alone does not fill this reference, which is how other code reaches the HUD.
  ui().MainQuaroPanel = runtime::Ref<HudPanelBase>(hud);
  Frames(1);
  return *hud;
}

void ScreensWorld::Frames(int count) {
  for (int i = 0; i < count; ++i) _scene->RunFrame(0.02f);
}

// A frame lasts 0.02 s, so there are 50 to a second, and adding 0.5 rounds to the nearest count:
// 0.25 s gives 12.5 + 0.5 = 13 frames, while 0.005 s gives none.
void ScreensWorld::Seconds(float seconds) { Frames(static_cast<int>(seconds * 50.0f + 0.5f)); }

// Counts the sound nodes still alive under the audio root, not every sound since the start, so ask
// before a finished sound's node is removed.
int ScreensWorld::SoundsPlayed(const std::string& name) const {
  int n = 0;
  runtime::Transform* audios = AudioQuaroManager::Instance().audiosTransform.Get();
  for (int i = 0; audios && i < audios->childCount(); ++i) {
    const runtime::GameObject& child = audios->GetChild(i)->gameObject();
    n += child.name() == "audio-" + name && !child.IsDestroyPending();
  }
  return n;
}

std::vector<std::string> ScreensWorld::PopTips() const {
  std::vector<std::string> out;
  UIQuaroManager* manager = UIQuaroManager::Instance();
  if (!manager || !manager->TopCanvas) return out;
  for (runtime::Transform* child : manager->TopCanvas->transform().Children()) {
    const runtime::GameObject& go = child->gameObject();
    if (!go.activeSelf() || go.IsDestroyPending()) continue;
    // A tip without a label is listed as an empty string, so the number of entries still equals
    // the number of live tips.
    if (auto* tip = go.GetComponent<Tip>()) out.push_back(tip->Text ? tip->Text->text : "");
  }
  return out;
}

runtime::GameObject& ScreensWorld::Node(runtime::GameObject& root, const std::string& path) {
  runtime::Transform* t = root.transform().Find(path);
  EXPECT_NE(t, nullptr) << path;
  // The root stands in for a missing node, so the failed test can carry on without a null
  // reference.
  return t ? t->gameObject() : root;
}

}  // namespace screenstest
