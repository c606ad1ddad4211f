/*
 * Answers the game's native SDK calls on the desktop from settings, a stored id and an on-screen
 * advertisement. Replies come two ways: codes and flags are returned at once, while the country
 * and the advertisement outcomes go through Send as messages to a receiver node. InstallDesktopSdk
 * registers the class, whose methods hold the SDK, and sets the vibrator; UninstallDesktopSdk
 * takes both away.
 */
#include "sdk/DesktopSdk.h"

#include <nlohmann/json.hpp>

#include "game/platform/Handheld.h"
#include "game/platform/NativeClass.h"
#include "game/platform/NativeMessages.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Canvas.h"
#include "sdk/AdvertisementOverlay.h"
#include "sdk/DeviceId.h"
#include "sdk/SdlRumble.h"

namespace sdk {
namespace {
constexpr const char* kClassName = "com.norvik.pelmo.Sdk";
// Drawn above everything the game has, when the game has no top canvas.
constexpr int kOwnCanvasOrder = 30000;
}  // namespace

DesktopSdk::DesktopSdk(DesktopSdkSettings settings) : _settings(std::move(settings)) {}
DesktopSdk::~DesktopSdk() = default;

// The data travels as a string inside the outer JSON, so a payload that is itself JSON, such as
// the country reply, is escaped and takes a second parse to read.
std::string DesktopSdk::CallbackMessage(const std::string& action, const std::string& data) {
  return nlohmann::json{{"zint_action_car", action}, {"zint_data_car", data}}.dump();
}

void DesktopSdk::Send(const std::string& action, const std::string& data) {
  NativeMessages::Send(kReceiverNode, kReceiverOperation, CallbackMessage(action, data));
}

void DesktopSdk::AskCountry() {
  Send("zvm_get_country_pelmo", nlohmann::json{{"country", _settings.country}, {"ara", _settings.area}}.dump());
}

const std::string& DesktopSdk::IdCode() {
  if (_idCode.empty()) _idCode = DeviceId::LoadOrMake(_settings.idFolder);
  return _idCode;
}

runtime::Transform* DesktopSdk::TopCanvas() {
  // A node found at the path but without a Canvas is treated as absent.
  if (runtime::GameObject* node = runtime::GameObject::Find(_settings.topCanvasPath))
    if (node->GetComponent<runtime::Canvas>()) return &node->transform();
  if (!_ownCanvas) {
    runtime::Log::Info("desktop SDK: no top canvas at " + _settings.topCanvasPath +
                       "; the advertisement gets a canvas of its own");
    runtime::GameObject* node = runtime::GameObject::Create("DesktopSdkCanvas");
    node->AddComponent<runtime::Canvas>().sortingOrder = kOwnCanvasOrder;
    _ownCanvas = &node->transform();
  }
  return _ownCanvas.Get();
}

void DesktopSdk::PlayAdvertisement(bool rewarded) {
  ++(rewarded ? _rewardedAsked : _interstitialsAsked);
  const std::string outcome = _settings.adsFail ? "zvm_video_error_pelmo" : "zvm_video_complete_pelmo";
  Send("zvm_video_show_pelmo");
  // With no time to show, the show and outcome messages go out one after the other and no overlay
  // is made.
  if (_settings.adSeconds <= 0) {
    Send(outcome);
    return;
  }
  // The outcome goes out when the overlay has run its time; one closed early is a failed video.
  std::weak_ptr<DesktopSdk> self = weak_from_this();
  // The weak pointer keeps an overlay on screen from holding the SDK alive; if the SDK has gone by
  // then, no outcome is sent. With adsFail set, running the full time also reports an error.
  auto finished = [self, outcome](bool ranItsTime) {
    if (auto sdk = self.lock()) sdk->Send(ranItsTime ? outcome : "zvm_video_error_pelmo");
  };
  const std::string kind = rewarded ? "Rewarded video" : "Interstitial";
  // One advertisement at a time: a new request starts the one on screen again.
  // (An overlay that has just ended is on its way out: the new advertisement gets a fresh one.)
  if (_overlay && !_overlay->gameObject().IsDestroyPending()) {
    // Restart swaps in the new callback without calling the old one, so two requests give two show
    // messages and a single outcome.
    _overlay->Restart(kind, _settings.adSeconds, finished);
    return;
  }
  if (runtime::Transform* canvas = TopCanvas())
    _overlay = &AdvertisementOverlay::Show(*canvas, kind, _settings.adSeconds, finished);
}

void DesktopSdk::OpenReview() {
  ++_reviewsAsked;
  runtime::Log::Info("desktop SDK: the store's review prompt would open here");
}

void DesktopSdk::SetCommonConfig(std::string configJson) {
  runtime::Log::Dev("desktop SDK: keeps the common configuration (" + std::to_string(configJson.size()) + " bytes)");
  _lastCommonConfig = std::move(configJson);
}

std::shared_ptr<NativeClass> DesktopSdk::MakeNativeClass() {
  auto c = std::make_shared<NativeClass>(kClassName);
  // The class's methods own the SDK: it lives as long as the registry offers the class.
  std::shared_ptr<DesktopSdk> self = shared_from_this();
  // Turns a body that takes the SDK into one that takes only the arguments, with its own share of
  // self. shared_from_this needs a shared_ptr to own the SDK already, so this cannot run from the
  // constructor.
  auto with = [self](auto body) {
    return [self, body](const std::vector<std::string>& args) -> NativeValue { return body(*self, args); };
  };
  using Args = const std::vector<std::string>&;
  c->AddStaticMethod("getMaxCountryZVM", 0, with([](DesktopSdk& s, Args) { s.AskCountry(); return NativeValue{}; }));
  c->AddStaticMethod("getCodeIDZVM", 0, with([](DesktopSdk& s, Args) { return NativeValue{s.IdCode()}; }));
  c->AddStaticMethod("getCodeGroupZVM", 0, with([](DesktopSdk& s, Args) { return NativeValue{s._settings.groupCode}; }));
  c->AddStaticMethod("getCodeMarkertZVM", 0, with([](DesktopSdk& s, Args) { return NativeValue{s._settings.markerCode}; }));
  c->AddStaticMethod("getCodeVersionZVM", 0, with([](DesktopSdk& s, Args) { return NativeValue{s._settings.versionCode}; }));
  // The 1 matches the single argument that the body reads as a[0]; the methods with 0 read none.
  c->AddStaticMethod("setConfigCommonZVM", 1, with([](DesktopSdk& s, Args a) { s.SetCommonConfig(a[0]); return NativeValue{}; }));
  c->AddStaticMethod("onPlayVideoZVM", 0, with([](DesktopSdk& s, Args) { s.PlayAdvertisement(true); return NativeValue{}; }));
  c->AddStaticMethod("onPlayInterZVM", 0, with([](DesktopSdk& s, Args) { s.PlayAdvertisement(false); return NativeValue{}; }));
  c->AddStaticMethod("onAppReviewZVM", 0, with([](DesktopSdk& s, Args) { s.OpenReview(); return NativeValue{}; }));
  c->AddStaticMethod("isSSReview", 0, with([](DesktopSdk& s, Args) { return NativeValue{s._settings.isSSReview}; }));
  return c;
}

std::shared_ptr<DesktopSdk> InstallDesktopSdk(DesktopSdkSettings settings) {
  auto sdk = std::make_shared<DesktopSdk>(std::move(settings));
  // From here the registered class co-owns the SDK, so it stays alive even if the caller drops the
  // returned pointer.
  NativeClassRegistry::Register(sdk->MakeNativeClass());
  auto rumble = std::make_shared<SdlRumble>();
  Handheld::SetVibrator([rumble] { rumble->Vibrate(); });
  return sdk;
}

void UninstallDesktopSdk() {
  NativeClassRegistry::Unregister(kClassName);
  Handheld::SetVibrator(nullptr);
}

}  // namespace sdk
