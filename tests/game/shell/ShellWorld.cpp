/*
 * Puts together a game without window, device or network, and gives the tests handles to steer and
 * inspect it. The constructor makes the context first, then the fake native class, the content
 * roots and the scene; the destructor ends the scene first and the context last. Calls the game
 * makes into the native class land in the fake's lists, while the country answer travels back as a
 * JSON message, the same way a test sends one by hand. Tests add the nodes they need and then step
 * the scene in frames of 1/60 s.
 */
#include "tests/game/shell/ShellWorld.h"

#include <nlohmann/json.hpp>

#include "game/platform/AndroidSdk.h"
#include "game/platform/Handheld.h"
#include "game/platform/NativeClass.h"
#include "game/platform/NativeMessages.h"
#include "game/profile/UserQuaroManager.h"
#include "game/shell/GameStart.h"
#include "game/shell/ShellComponents.h"
#include "game/shell/StartUp.h"
#include "runtime/app/WindowHost.h"
#include "runtime/assets/Resources.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/core/Core.h"
#include "runtime/services/HttpSystem.h"
#include "runtime/ui/Canvas.h"
#include "tests/support/ProfileAccess.h"
#include "game/shell/GameContext.h"

namespace shelltest {

// The handlers hold a plain pointer to this fake, so it must outlive the registered class.
// ShellWorld sees to that by unregistering the class in its destructor body, before its members
// go.
std::shared_ptr<NativeClass> FakeNativeSdk::MakeClass() {
  auto c = std::make_shared<NativeClass>(AndroidSdk::kClassName);
  auto record = [this](const char* method) { calls.emplace_back(method); };
  auto text = [record](const char* method, std::string value) {
    return [record, method, value](const std::vector<std::string>&) -> NativeValue {
      record(method);
      return value;
    };
  };
  c->AddStaticMethod("getCodeIDZVM", 0, text("getCodeIDZVM", "device-id-1"));
  c->AddStaticMethod("getCodeGroupZVM", 0, text("getCodeGroupZVM", "group-7"));
  c->AddStaticMethod("getCodeMarkertZVM", 0, text("getCodeMarkertZVM", "marker-3"));
  // versionCode is copied here, so changing it after the class is made has no effect. The country,
  // area and review flags are read at each call and can be changed later.
  c->AddStaticMethod("getCodeVersionZVM", 0, text("getCodeVersionZVM", versionCode));
  c->AddStaticMethod("getMaxCountryZVM", 0, [this, record](const std::vector<std::string>&) -> NativeValue {
    record("getMaxCountryZVM");
    if (answerCountry)
      SendSdkMessage("zvm_get_country_pelmo", nlohmann::json{{"country", country}, {"ara", area}}.dump());
    return {};
  });
  c->AddStaticMethod("setConfigCommonZVM", 1, [this, record](const std::vector<std::string>& a) -> NativeValue {
    record("setConfigCommonZVM");
    configs.push_back(a[0]);
    return {};
  });
  // The handler captures the method pointer by value; it points to a string literal, so it stays
  // valid after the loop.
  for (const char* method : {"onPlayVideoZVM", "onPlayInterZVM", "onAppReviewZVM"})
    c->AddStaticMethod(method, 0, [record, method](const std::vector<std::string>&) -> NativeValue {
      record(method);
      return {};
    });
  c->AddStaticMethod("isSSReview", 0, [this, record](const std::vector<std::string>&) -> NativeValue {
    record("isSSReview");
    return inReview;
  });
  return c;
}

int FakeNativeSdk::Count(const std::string& method) const {
  int n = 0;
  for (const auto& c : calls) n += c == method;
  return n;
}

// The data goes in as a string, not as a nested object, so a JSON payload is escaped and has to be
// parsed a second time by the receiver.
std::string SdkMessage(const std::string& action, const std::string& data) {
  return nlohmann::json{{"zint_action_car", action}, {"zint_data_car", data}}.dump();
}

void SendSdkMessage(const std::string& action, const std::string& data) {
  NativeMessages::Send("PelmoMessage", "onMessage", SdkMessage(action, data));
}

std::string ShellWorld::GeneratedContent() { return QUARO_TEST_GENERATED_CONTENT_DIR; }

ShellWorld::ShellWorld() {
  // A game context of its own: fresh managers, a store that counts its writes, a scripted server.
  GameContext::BackEnds backEnds;
  auto store = std::make_unique<CountingStore>();
  // The plain pointer is taken before the move, which leaves the unique_ptr empty. The context
  // owns the store from then on.
  _store = store.get();
  backEnds.store = std::move(store);
  auto transport = std::make_unique<runtime::ScriptedHttpTransport>();
  _http = transport.get();
  backEnds.http = std::move(transport);
  _context = std::make_unique<GameContext>(std::move(backEnds));
  NativeMessages::Clear();
  RegisterShellComponents();
  runtime::RegisterCoreComponents();
  _sdk = std::make_shared<FakeNativeSdk>();
  NativeClassRegistry::Register(_sdk->MakeClass());
  _vibrations = std::make_shared<int>(0);
  Handheld::SetVibrator([count = _vibrations] { ++*count; });

  runtime::Resources::ClearRoots();
  runtime::Resources::AddRoot(QUARO_TEST_CONTENT_DIR);
  runtime::Resources::AddRoot(GeneratedContent());
  runtime::Resources::Refresh();

  _scene = std::make_unique<runtime::Scene>();
  runtime::AddHeadlessSystems(*_scene);
  runtime::AddHttpSystem(*_scene);
  AddNativeMessageSystem(*_scene);
}

// The scene goes while the context still lives, so components that reach for a manager as they are
// destroyed still find this world's.
ShellWorld::~ShellWorld() {
  _scene.reset();
  NativeMessages::Clear();
  NativeClassRegistry::Unregister(AndroidSdk::kClassName);
  Handheld::SetVibrator(nullptr);
  _context.reset();
}

// Null is set explicitly because the start-up is a static setting and would otherwise carry over
// from an earlier world.
void ShellWorld::AddMainNodes(bool runStartUp) {
  // Without the start-up GameStart still hosts routines and saves on its notifications.
  GameStart::SetStartUp(runStartUp ? &RunStartUp : nullptr);
  runtime::GameObject::Create("GameStart")->AddComponent<GameStart>();
  runtime::GameObject::Create("Audios");
  runtime::GameObject* ui = runtime::GameObject::Create("UIRoot");
  for (const char* name : {"GameCanvas", "PanelCanvas", "TopCanvas"}) {
    runtime::GameObject* canvas = runtime::GameObject::Create(name);
    canvas->transform().SetParent(&ui->transform(), false);
    canvas->AddComponent<runtime::Canvas>();
  }
}

void ShellWorld::MakeRecord() { ProfileTestAccess::Slot() = std::make_unique<UserData>(); }

// At 60 frames to the second, 300 frames are 5 s of game time.
void ShellWorld::Frames(int count) {
  for (int i = 0; i < count; ++i) _scene->RunFrame(1.0f / 60.0f);
}

}  // namespace shelltest
