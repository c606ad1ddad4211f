#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/platform/Handheld.h"
#include "game/platform/NativeClass.h"
#include "game/platform/NativeMessages.h"
#include "runtime/app/Options.h"
#include "runtime/app/WindowHost.h"
#include "runtime/core/Core.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Text.h"
#include "sdk/AdvertisementOverlay.h"
#include "sdk/DesktopSdk.h"
#include "sdk/DeviceId.h"

namespace {
namespace fs = std::filesystem;
using sdk::DesktopSdkSettings;

constexpr const char* kClass = "com.norvik.pelmo.Sdk";

// What reached "PelmoMessage": the actions and their data, in order.
struct Heard : runtime::Component, NativeMessageReceiver {
  // Pairs of action and data; the data stays unparsed text, which a test parses again if it needs
  // the fields.
  std::vector<std::pair<std::string, std::string>> messages;
  bool ReceiveNativeMessage(std::string_view operation, const std::string& text) override {
    if (operation != "onMessage") return false;
    // A message that is not JSON, or that lacks either key as a string, throws here and so fails
    // the test instead of being skipped.
    auto j = nlohmann::json::parse(text);
    messages.emplace_back(j.at("zint_action_car").get<std::string>(), j.at("zint_data_car").get<std::string>());
    return true;
  }
  std::vector<std::string> Actions() const {
    std::vector<std::string> a;
    for (const auto& m : messages) a.push_back(m.first);
    return a;
  }
};

// Owns one fresh directory for as long as it lives and deletes it with everything in it.
class TempFolder {
public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "quaro-sdk-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer that ends with
    // them. The path is copied into _path before the local string goes away.
    _path = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, which matters inside a destructor.
    fs::remove_all(_path, ignored);
  }
  const fs::path& path() const { return _path; }

private:
  fs::path _path;
};

// A headless scene with the receiver node, a top canvas, and the desktop SDK installed.
struct SdkWorld {
  explicit SdkWorld(DesktopSdkSettings settings = {}, bool withTopCanvas = true) {
    // Cleared here and again in the destructor, so messages left by one test cannot reach the
    // receiver of the next.
    NativeMessages::Clear();
    runtime::AddHeadlessSystems(scene);
    AddNativeMessageSystem(scene);
    heard = &runtime::GameObject::Create("PelmoMessage")->AddComponent<Heard>();
    if (withTopCanvas) {
      runtime::GameObject* ui = runtime::GameObject::Create("UIRoot");
      runtime::GameObject* top = runtime::GameObject::Create("TopCanvas");
      top->transform().SetParent(&ui->transform(), false);
      top->AddComponent<runtime::Canvas>().sortingOrder = 20;
      topCanvas = &top->transform();
    }
    // Only the local copy of the settings changes. A test that names no id folder gets a private
    // one, so device ids do not carry over between worlds.
    if (settings.idFolder.empty()) settings.idFolder = folder.path().string();
    // Comes last because the settings must be complete and the scene with its receiver must be in
    // place before the SDK is used.
    desktop = sdk::InstallDesktopSdk(settings);
  }
  // The body runs before any member is destroyed, so the SDK is uninstalled while the scene and
  // the folder still exist.
  ~SdkWorld() {
    sdk::UninstallDesktopSdk();
    NativeMessages::Clear();
  }
  NativeResult Call(const char* method, std::vector<std::string> args = {}) {
    // Find returns null once the SDK is uninstalled, so Call may be used only while the world is
    // alive.
    return NativeClassRegistry::Find(kClass)->CallStatic(method, args);
  }
  // std::get throws if the method answered with something other than a string, so a wrong result
  // type fails the test too.
  std::string Text(const char* method) { return std::get<std::string>(Call(method).value); }
  // Returns the live overlay, or null. An overlay already marked for destruction can still be
  // found in the tree, so it is skipped and counts as gone.
  runtime::GameObject* Overlay() {
    for (runtime::Canvas* c : runtime::Canvas::RootCanvases())
      if (runtime::Transform* t = c->transform().Find(sdk::AdvertisementOverlay::kNodeName))
        if (!t->gameObject().IsDestroyPending()) return &t->gameObject();
    return nullptr;
  }

  // Members are destroyed in reverse order: the folder is declared first so that it outlives the
  // scene and the SDK object.
  TempFolder folder;
  runtime::Scene scene;
  // Points into the scene, which owns the component; the same goes for topCanvas, which stays null
  // when the world is built without one.
  Heard* heard = nullptr;
  runtime::Transform* topCanvas = nullptr;
  std::shared_ptr<sdk::DesktopSdk> desktop;
};

// Sets environment variables for one test and puts them back.
class Env {
public:
  void Set(const char* name, const char* value) {
    // Only the first Set of a name records the old value. A second Set would otherwise save the
    // test's own value and restore that.
    if (!_saved.count(name)) {
      const char* old = std::getenv(name);
      // An empty optional means the variable was unset, which differs from set but empty; the
      // destructor unsets it again in that case.
      _saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~Env() {
    for (auto& [name, value] : _saved) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

private:
  std::map<std::string, std::optional<std::string>> _saved;
};

TEST(DesktopSdk, TheCountryComesFromTheOptionElseTheSystemElseUS) {
  Env env;
  env.Set("LC_ALL", nullptr);
  env.Set("LC_MESSAGES", nullptr);
  env.Set("LANG", "fr_FR.UTF-8");
  runtime::AppOptions o;
  EXPECT_EQ(DesktopSdkSettings::FromOptions(o, "").country, "FR");
  env.Set("LC_ALL", "ja_JP.UTF-8");  // the first one set decides
  EXPECT_EQ(DesktopSdkSettings::FromOptions(o, "").country, "JP");
  o.country = "br";
  EXPECT_EQ(DesktopSdkSettings::FromOptions(o, "").country, "BR");
  o.country = "BRA";
  EXPECT_EQ(DesktopSdkSettings::FromOptions(o, "").country, "BR");
  // LC_ALL still says ja_JP here, yet the answer is US and not JP: an option that cannot be used
  // goes to the default, not to the system's locale.
  o.country = "Brasil";
  EXPECT_EQ(DesktopSdkSettings::FromOptions(o, "").country, "US");
  o.country.clear();
  // LANG is still fr_FR, but LC_ALL is set and decides alone; "C" names no country, so the result
  // is US and not FR.
  env.Set("LC_ALL", "C");
  EXPECT_EQ(DesktopSdkSettings::FromOptions(o, "").country, "US");
}

TEST(DesktopSdk, AnswersTheCountryQuestionOneFrameLater) {
  DesktopSdkSettings s;
  s.country = "BR";
  s.area = "BR";
  SdkWorld w(s);
  ASSERT_TRUE(w.Call("getMaxCountryZVM").ok);
  // The call only queues the answer. The game may rely on not being called back from inside its
  // own request.
  EXPECT_TRUE(w.heard->messages.empty());
  w.scene.RunFrame(0.02f);
  ASSERT_EQ(w.heard->messages.size(), 1u);
  EXPECT_EQ(w.heard->messages[0].first, "zvm_get_country_pelmo");
  auto data = nlohmann::json::parse(w.heard->messages[0].second);
  EXPECT_EQ(data.at("country"), "BR");
  // The area setting travels under the key "ara", so that spelling is part of the message format.
  EXPECT_EQ(data.at("ara"), "BR");
}

TEST(DesktopSdk, TheDeviceIdIsMadeOncePerDataFolderAndKeptThere) {
  TempFolder a, b;
  const std::string first = sdk::DeviceId::LoadOrMake(a.path().string());
  EXPECT_TRUE(sdk::DeviceId::IsId(first)) << first;
  EXPECT_EQ(sdk::DeviceId::LoadOrMake(a.path().string()), first);
  EXPECT_TRUE(fs::exists(a.path() / sdk::DeviceId::kFileName));
  EXPECT_NE(sdk::DeviceId::LoadOrMake(b.path().string()), first);

  // Through the native class, from two runs on one folder.
  DesktopSdkSettings s;
  s.idFolder = a.path().string();
  {
    // The inner scope ends the first run before the second world is built; otherwise its
    // destructor would uninstall the SDK the second one uses.
    SdkWorld w(s);
    EXPECT_EQ(w.Text("getCodeIDZVM"), first);
  }
  SdkWorld again(s);
  EXPECT_EQ(again.Text("getCodeIDZVM"), first);
}

TEST(DesktopSdk, ADeviceIdFileThatHoldsNoIdIsReplaced) {
  TempFolder a;
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // LoadOrMake reads it.
  std::ofstream(a.path() / sdk::DeviceId::kFileName) << "not an id\n";
  runtime::Log::Capture log;
  const std::string id = sdk::DeviceId::LoadOrMake(a.path().string());
  EXPECT_TRUE(sdk::DeviceId::IsId(id));
  EXPECT_EQ(log.Errors().size(), 1u);
  // The replacement was written back: the second load finds a valid id and returns the same one.
  EXPECT_EQ(sdk::DeviceId::LoadOrMake(a.path().string()), id);
}

TEST(DesktopSdk, AFolderThatCannotKeepTheIdStillGivesOneForTheRun) {
  TempFolder a;
  // A "folder" that is a file: nothing can be written under it, whoever runs the test.
  const fs::path notAFolder = a.path() / "plain-file";
  std::ofstream(notAFolder) << "x";
  runtime::Log::Capture log;
  const std::string first = sdk::DeviceId::LoadOrMake(notAFolder.string());
  EXPECT_TRUE(sdk::DeviceId::IsId(first));
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(sdk::DeviceId::LoadOrMake(notAFolder.string()), first);  // nothing kept it
}

TEST(DesktopSdk, CodesHaveDefaultsAndTheSettingsFileOverridesThem) {
  {
    SdkWorld w;
    EXPECT_EQ(w.Text("getCodeGroupZVM"), "desktop");
    EXPECT_EQ(w.Text("getCodeMarkertZVM"), "quaro-desktop");
    EXPECT_EQ(w.Text("getCodeVersionZVM"), QUARO_TEST_VERSION);
    EXPECT_FALSE(std::get<bool>(w.Call("isSSReview").value));
  }
  TempFolder data;
  std::ofstream(data.path() / DesktopSdkSettings::kSettingsFileName)
      << R"({"groupCode": "g-9", "markerCode": "m-1", "versionCode": "2.0.0", "isSSReview": true})";
  runtime::AppOptions o;
  SdkWorld w(DesktopSdkSettings::FromOptions(o, data.path().string()));
  EXPECT_EQ(w.Text("getCodeGroupZVM"), "g-9");
  EXPECT_EQ(w.Text("getCodeMarkertZVM"), "m-1");
  EXPECT_EQ(w.Text("getCodeVersionZVM"), "2.0.0");
  EXPECT_TRUE(std::get<bool>(w.Call("isSSReview").value));
}

TEST(DesktopSdk, BadSettingsAreReportedAndKeepTheirDefaults) {
  struct Case {
    const char* why;
    const char* file;
    int errors;
  };
  // Each row spoils one thing. In the raw literals \r\n stays as JSON escapes, so that row is
  // valid JSON whose value holds a real line break once parsed.
  const std::vector<Case> cases = {
      {"not JSON", "groupCode = g", 1},
      {"not an object", R"(["g"])", 1},
      {"a code with a line break", R"({"markerCode": "m\r\nX-Evil: 1"})", 1},
      {"an empty code", R"({"groupCode": ""})", 1},
      {"a code that is too long", R"({"versionCode": "0123456789012345678901234567890123456789012345678901234567890123456789"})", 1},
      {"a number for a code", R"({"groupCode": 5})", 1},
      {"a text for the flag", R"({"isSSReview": "yes"})", 1},
  };
  for (const Case& c : cases) {
    TempFolder data;
    std::ofstream(data.path() / DesktopSdkSettings::kSettingsFileName) << c.file;
    runtime::Log::Capture log;
    DesktopSdkSettings s = DesktopSdkSettings::FromOptions(runtime::AppOptions{}, data.path().string());
    EXPECT_EQ(static_cast<int>(log.Errors().size()), c.errors) << c.why;
    // Compared with a default-constructed object, so the test still holds if the default codes
    // change.
    DesktopSdkSettings defaults;
    EXPECT_EQ(s.groupCode, defaults.groupCode) << c.why;
    EXPECT_EQ(s.markerCode, defaults.markerCode) << c.why;
    EXPECT_EQ(s.versionCode, defaults.versionCode) << c.why;
    EXPECT_FALSE(s.isSSReview) << c.why;
  }
}

TEST(DesktopSdk, AdvertisementTimeComesFromTheOptions) {
  runtime::AppOptions o;
  EXPECT_DOUBLE_EQ(DesktopSdkSettings::FromOptions(o, "").adSeconds, 3.0);
  o.fast = true;
  EXPECT_DOUBLE_EQ(DesktopSdkSettings::FromOptions(o, "").adSeconds, 0.0);
  // fast is still true here, so this shows that an explicit time wins over the zero that fast
  // gives.
  o.adSeconds = 1.5;
  EXPECT_DOUBLE_EQ(DesktopSdkSettings::FromOptions(o, "").adSeconds, 1.5);
  EXPECT_FALSE(DesktopSdkSettings::FromOptions(o, "").adsFail);
  o.ads = "fail";
  EXPECT_TRUE(DesktopSdkSettings::FromOptions(o, "").adsFail);
}

TEST(DesktopSdk, AnAdvertisementShowsALabelledOverlayForItsSecondsThenCompletes) {
  for (bool fail : {false, true}) {
    DesktopSdkSettings s;
    s.adsFail = fail;
    SdkWorld w(s);
    ASSERT_TRUE(w.Call(fail ? "onPlayInterZVM" : "onPlayVideoZVM").ok);
    // The overlay is there as soon as the call returns, before any frame has run, while the show
    // message arrives only with a frame.
    runtime::GameObject* overlay = w.Overlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->transform().parent(), w.topCanvas);
    runtime::Transform* label = overlay->transform().Find("Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->gameObject().GetComponent<runtime::Text>()->text, "Advertisement");

    // The default time is 3 seconds: at 2.9 the overlay must still be up with no outcome sent, and
    // the next step to 3.1 must end it.
    w.scene.Advance(2.9f);
    EXPECT_EQ(w.heard->Actions(), (std::vector<std::string>{"zvm_video_show_pelmo"}));
    EXPECT_NE(w.Overlay(), nullptr);
    w.scene.Advance(0.2f);
    const char* outcome = fail ? "zvm_video_error_pelmo" : "zvm_video_complete_pelmo";
    EXPECT_EQ(w.heard->Actions(), (std::vector<std::string>{"zvm_video_show_pelmo", outcome}));
    EXPECT_EQ(w.Overlay(), nullptr);
  }
}

TEST(DesktopSdk, WithNoAdvertisementTimeTheOutcomeComesOnTheNextFrame) {
  DesktopSdkSettings s;
  s.adSeconds = 0;
  SdkWorld w(s);
  w.Call("onPlayVideoZVM");
  // With zero seconds no overlay is made at all, yet the game still hears show and then the
  // outcome, in that order and within one frame.
  EXPECT_EQ(w.Overlay(), nullptr);
  w.scene.RunFrame(0.02f);
  EXPECT_EQ(w.heard->Actions(), (std::vector<std::string>{"zvm_video_show_pelmo", "zvm_video_complete_pelmo"}));
}

TEST(DesktopSdk, ASecondRequestRestartsTheOneOverlayAndEndsOnce) {
  SdkWorld w;
  w.Call("onPlayVideoZVM");
  w.scene.Advance(2.0f);
  w.Call("onPlayInterZVM");
  w.scene.Advance(2.0f);  // 4 s after the first request, 2 s after the second
  EXPECT_NE(w.Overlay(), nullptr);
  // Now 5.2 s after the first request and 3.2 s after the second. Both requests were announced,
  // but the restarted overlay gives a single outcome.
  w.scene.Advance(1.2f);
  EXPECT_EQ(w.heard->Actions(),
            (std::vector<std::string>{"zvm_video_show_pelmo", "zvm_video_show_pelmo", "zvm_video_complete_pelmo"}));
}

// Asks for another advertisement in the very frame the last one ended.
struct AskAgainAsItEnds : runtime::Component {
  bool asked = false;
  void LateUpdate() override {
    // The ending overlay can be found for as long as it is pending destruction, so without this
    // flag the component could ask more than once.
    if (asked) return;
    for (runtime::Canvas* c : runtime::Canvas::RootCanvases())
      if (runtime::Transform* t = c->transform().Find(sdk::AdvertisementOverlay::kNodeName))
        if (t->gameObject().IsDestroyPending()) {
          asked = true;
          NativeClassRegistry::Find(kClass)->CallStatic("onPlayVideoZVM");
        }
  }
};

TEST(DesktopSdk, AnAdvertisementAskedForAsTheLastOneEndsGetsItsOwnOverlay) {
  SdkWorld w;
  auto& asker = runtime::GameObject::Create("asker")->AddComponent<AskAgainAsItEnds>();
  w.Call("onPlayVideoZVM");
  // Runs just past the first overlay's 3 seconds. The new request must not restart the dying
  // overlay, or it would vanish with it and Overlay() would be null.
  w.scene.Advance(3.1f);
  ASSERT_TRUE(asker.asked);
  EXPECT_NE(w.Overlay(), nullptr);
  w.scene.Advance(3.1f);
  EXPECT_EQ(w.heard->Actions(), (std::vector<std::string>{"zvm_video_show_pelmo", "zvm_video_complete_pelmo",
                                                          "zvm_video_show_pelmo", "zvm_video_complete_pelmo"}));
}

TEST(DesktopSdk, AnOverlayClosedEarlyReportsAFailedVideo) {
  SdkWorld w;
  w.Call("onPlayVideoZVM");
  w.scene.RunFrame(0.02f);
  // Destroyed after about 0.02 of its 3 seconds. The game still has to hear an outcome, and an
  // advertisement cut short counts as an error, not as complete.
  runtime::Destroy(w.Overlay());
  w.scene.Advance(0.1f);
  EXPECT_EQ(w.heard->Actions(), (std::vector<std::string>{"zvm_video_show_pelmo", "zvm_video_error_pelmo"}));
}

TEST(DesktopSdk, WithoutATopCanvasTheOverlayBringsItsOwn) {
  runtime::Log::Capture log;
  SdkWorld w(DesktopSdkSettings{}, false);
  w.Call("onPlayVideoZVM");
  runtime::GameObject* overlay = w.Overlay();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->transform().parent()->gameObject().name(), "DesktopSdkCanvas");
  EXPECT_TRUE(log.Contains("no top canvas"));
}

TEST(DesktopSdk, ReviewLogsOneLineAndTheLastCommonConfigurationIsKept) {
  SdkWorld w;
  {
    // The capture starts after the world is built, so lines logged during installation do not
    // count towards the one expected.
    runtime::Log::Capture log;
    ASSERT_TRUE(w.Call("onAppReviewZVM").ok);
    EXPECT_EQ(log.Lines().size(), 1u);
  }
  EXPECT_EQ(w.desktop->reviewsAsked(), 1);
  EXPECT_TRUE(w.Call("setConfigCommonZVM", {R"({"B1":1})"}).ok);
  EXPECT_TRUE(w.Call("setConfigCommonZVM", {R"({"B1":2})"}).ok);
  EXPECT_EQ(w.desktop->lastCommonConfig(), R"({"B1":2})");
  EXPECT_FALSE(w.Call("setConfigCommonZVM").ok);  // the configuration is its one argument
  EXPECT_TRUE(w.heard->messages.empty());
}

TEST(DesktopSdk, UninstalledItLeavesNoClassAndNoVibrator) {
  {
    SdkWorld w;
    EXPECT_NE(NativeClassRegistry::Find(kClass), nullptr);
  }
  // Leaving the inner scope ran the uninstall, which must take the class out of the registry as
  // well.
  EXPECT_EQ(NativeClassRegistry::Find(kClass), nullptr);
  Handheld::Vibrate();  // nothing to vibrate: nothing happens
}
}  // namespace
