/*
 * Builds a running UI world in which reward screens can be tested without a phone. The constructor
 * fills process-wide slots (native class registry, HTTP client, skin hook, HUD link, static call
 * lists), and the destructor gives back the SDK class, the skin hook and the client, so two worlds
 * must not overlap. A test scripts answers, presses buttons and ends advertisements, then reads
 * what was recorded in the HUD's calls, the advertisement list and the sent requests.
 */
#include "tests/game/screens/RewardWorld.h"

#include <chrono>
#include <thread>

#include "game/net/HttpQuaroManager.h"
#include "game/platform/AndroidSdk.h"
#include "game/platform/NativeClass.h"
#include "game/platform/SdkManager.h"
#include "game/profile/CountryInfo.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/CoinGiftPanels.h"
#include "game/screens/RewardScreens.h"
#include "game/screens/SkinPanel.h"
#include "game/ui/UIQuaroManager.h"
#include "runtime/core/ComponentRegistry.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"
#include "runtime/services/HttpClient.h"
#include "runtime/services/HttpSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "game/ui/Widgets.h"
#include "runtime/ui/Button.h"
#include "tests/support/ProfileAccess.h"

#include <gtest/gtest.h>

namespace rewardtest {

// The amount arrives in cents and is written with two decimals, so 1234 with a tip becomes "gold
// tip 12.34".
void TestHud::RefreshGold(bool isShowTip, int64_t addCents) {
  char b[64];
  std::snprintf(b, sizeof b, "gold %s %.2f", isShowTip ? "tip" : "quiet", static_cast<double>(addCents) / 100.0);
  calls.emplace_back(b);
}

void TestHud::RefreshCoin(bool isShowTip, int32_t addCoin) {
  calls.push_back(std::string("coin ") + (isShowTip ? "tip " : "quiet ") + std::to_string(addCoin));
}

namespace {
// An unset node gives no position instead of a zero one, so a test can take a button away by
// clearing its Ref.
std::optional<glm::vec3> At(const runtime::Ref<runtime::GameObject>& node) {
  if (!node) return std::nullopt;
  return node->transform().position();
}

runtime::GameObject* UiNode(const char* name, runtime::GameObject* parent, glm::vec2 pos) {
  auto* go = runtime::GameObject::Create(name);
  go->transform().SetParent(&parent->transform(), false);
  auto& rt = go->AddComponent<runtime::RectTransform>();
  rt.SetSizeDelta({100, 100});
  rt.SetAnchoredPosition(pos);
  return go;
}
}  // namespace

std::optional<glm::vec3> TestHud::BombBtnPosition() const { return At(Bomb); }
std::optional<glm::vec3> TestHud::DoubleBtnPosition() const { return At(Double); }
std::optional<glm::vec3> TestHud::Car2048CountPosition() const { return At(Car2048); }

// Static because the SDK callbacks capture no world. The list therefore outlives each world, and
// the constructor has to clear it.
std::vector<std::string>& RewardWorld::ads() {
  static std::vector<std::string> list;
  return list;
}

RewardWorld::RewardWorld(const std::string& language, const std::string& country, Wire wire)
    : UiWorld(language, country) {
  RegisterRewardComponents();
  runtime::RegisterComponent<TestHud>("TestHud");
  // These lists and the last video time are static, so without the resets a test would start with
  // what the previous one left behind.
  TestHud::calls.clear();
  ads().clear();
  DayCoinQuaroPanel::ResetLastVideoTime();
  SkinPanel::ApplySkin = nullptr;

  auto sdk = std::make_shared<NativeClass>(AndroidSdk::kClassName);
  sdk->AddStaticMethod("onPlayVideoZVM", 0, [](const std::vector<std::string>&) {
    ads().push_back("video");
    return NativeValue{};
  });
  sdk->AddStaticMethod("onPlayInterZVM", 0, [](const std::vector<std::string>&) {
    ads().push_back("inter");
    return NativeValue{};
  });
  sdk->AddStaticMethod("getCodeVersionZVM", 0, [](const std::vector<std::string>&) { return NativeValue{std::string("7")}; });
  NativeClassRegistry::Register(sdk);

  if (wire == Wire::Scripted) {
    auto transport = std::make_unique<runtime::ScriptedHttpTransport>();
    // The client takes ownership of the transport, so the raw pointer is taken before the move. It
    // is valid only while that client is installed. With Wire::Curl it stays null, and script(),
    // Answer and BodiesTo must not be used.
    _script = transport.get();
    runtime::SetGameHttpClient(std::make_unique<runtime::HttpClient>(std::move(transport)));
    HttpQuaroManager::Instance().SetBaseUrl("http://127.0.0.1:9/vendra");
  } else {
    runtime::SetGameHttpClient(runtime::HttpClient::CreateCurl());
  }
  runtime::AddHttpSystem(scene());

  auto* hudNode = UiNode("TestHud", panelCanvas(), {0, 0});
  _hud = &hudNode->AddComponent<TestHud>();
  auto* gold = UiNode("GoldImage", hudNode, {-400, 850});
  _hud->GoldImage = runtime::Ref<runtime::Image>(&gold->AddComponent<runtime::Image>());
  auto* coin = UiNode("CoinImage", hudNode, {400, 850});
  _hud->CoinImage = runtime::Ref<runtime::Image>(&coin->AddComponent<runtime::Image>());
  _hud->Bomb = runtime::Ref<runtime::GameObject>(UiNode("BombBtn", hudNode, {-300, -800}));
  _hud->Double = runtime::Ref<runtime::GameObject>(UiNode("DoubleBtn", hudNode, {300, -800}));
  _hud->Car2048 = runtime::Ref<runtime::GameObject>(UiNode("Car2048Count", hudNode, {0, 700}));
  // The same HUD is published twice: as the UI manager's main panel, and through the profile's
  // MainHud link.
  ui().MainQuaroPanel = runtime::Ref<HudPanelBase>(_hud);
  TestHud* hud = _hud;
  runtime::Ref<TestHud> hudRef(hud);
  UserQuaroManager::Instance().Links.MainHud = [hudRef]() -> IMainHud* { return hudRef.Get(); };

  UserQuaroManager::Instance().PhoneAreaNumber = std::string(CountryInfo::ForCountry(country).PhoneAreaNumber);
  record().ConfigQuaroS2CData = ConfigQuaroS2CData{};
  // The config answer is replaced by a fresh one and initialised here, so the screens find one
  // without any request being made.
  record().ConfigQuaroS2CData->Init();
  Frames(1);
}

// This body runs before UiWorld is torn down, so the scene still exists while the client is
// removed. Dropping the client also ends the life of the transport behind _script.
RewardWorld::~RewardWorld() {
  NativeClassRegistry::Unregister(AndroidSdk::kClassName);
  SkinPanel::ApplySkin = nullptr;
  runtime::SetGameHttpClient(nullptr);
}

UserData& RewardWorld::record() { return *ProfileTestAccess::Slot(); }

// One frame follows the report, so work that waits for the next frame is done before the test
// looks.
void RewardWorld::EndAd(bool completed) {
  SdkManager::VideoFinished(completed);
  Frames(1);
}

std::vector<std::string> RewardWorld::Tips() const {
  std::vector<std::string> out;
  runtime::Transform& top = const_cast<RewardWorld*>(this)->topCanvas()->transform();
  for (int i = 0; i < top.childCount(); ++i) {
    runtime::GameObject& child = top.GetChild(i)->gameObject();
    // A destroyed node can stay in the hierarchy for a while, so nodes pending destruction are
    // skipped as well as hidden ones.
    if (child.IsDestroyPending() || !child.activeSelf()) continue;
    if (auto* tip = child.GetComponent<Tip>(); tip && tip->Text) out.push_back(tip->Text->text);
  }
  return out;
}

int RewardWorld::Flying(const std::string& name) const {
  int n = 0;
  runtime::Transform& top = const_cast<RewardWorld*>(this)->topCanvas()->transform();
  for (int i = 0; i < top.childCount(); ++i) {
    runtime::GameObject& child = top.GetChild(i)->gameObject();
    // Matches by prefix, because a clone's name may carry a suffix: "Coin" counts "Coin(Clone)",
    // but also "CoinImage". Inactive nodes count too, unlike in Tips.
    n += !child.IsDestroyPending() && child.name().rfind(name, 0) == 0;
  }
  return n;
}

// The condition is tested before the deadline, so one that already holds runs no frame and
// succeeds even with zero seconds. False means that time ran out.
bool RewardWorld::RunUntil(const std::function<bool()>& done, double realSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Frames(1);
    // Waits briefly for network activity. When the wait reports none, a sleep of 1 ms keeps the
    // loop from spinning through frames at full speed.
    if (!runtime::GameHttpClient().WaitForActivity(0.002)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void RewardWorld::Answer(const std::string& path, const std::string& body, int afterPolls) {
  _script->AnswerUrl(path, runtime::ScriptedHttpTransport::Ok(body), afterPolls);
}

}  // namespace rewardtest

namespace rewardtest {
// A failed ASSERT leaves only this function, not the calling test, which goes on without the tap
// having happened.
void Press(RewardWorld& world, const runtime::Ref<runtime::Button>& button) {
  ASSERT_TRUE(button) << "no such button";
  ASSERT_TRUE(button->gameObject().activeInHierarchy()) << button->gameObject().name() << " is hidden";
  world.TapNode(button->gameObject());
  world.Seconds(0.22f);
}

std::vector<std::string> BodiesTo(RewardWorld& world, const std::string& path) {
  std::vector<std::string> out;
  // The path may stand anywhere in the URL, so a short path also collects the requests of longer
  // ones that contain it.
  for (const auto& r : world.script().Requests())
    if (r.url.find(path) != std::string::npos) out.push_back(r.body);
  return out;
}
}  // namespace rewardtest
