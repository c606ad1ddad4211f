#include "game/platform/SdkManager.h"

#include <utility>

#include "game/platform/AndroidSdk.h"
#include "game/platform/Handheld.h"
#include "game/platform/NativeMessages.h"
#include "game/platform/PelmoMessage.h"
#include "game/profile/UserQuaroManager.h"
#include "runtime/core/Application.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Scene.h"

namespace {
void ForgetPendingAdvertisement() { SdkManager::OnVideoPlayAction = nullptr; }
}  // namespace

SdkManager::SdkManager() {
  // The slot is static: a test that starts afresh must not find the last test's callback there.
  runtime::SingletonRegistry::Register(&ForgetPendingAdvertisement);
}

void SdkManager::Init() {
  IsHideGold = AndroidSdk::isSSReview();
  if (runtime::Scene* scene = runtime::Scene::CurrentOrNull()) AddNativeMessageSystem(*scene);
  // One receiver: a second node would handle every message twice.
  if (PelmoMessage::Instance()) return;
  runtime::GameObject::Create(PelmoMessage::kNodeName)->AddComponent<PelmoMessage>();
}

void SdkManager::getCountryForMax() { AndroidSdk::getCountryForMax(); }
void SdkManager::setCommonConfig(const std::string& configJson) { AndroidSdk::setCommonConfig(configJson); }
void SdkManager::toReview() { AndroidSdk::toReview(); }
std::string SdkManager::getVersionCode() { return AndroidSdk::getVersionCode(); }

void SdkManager::onVideoPlay(std::function<void(bool)> onVideoPlayAction) {
  OnVideoPlayAction = std::move(onVideoPlayAction);
  AndroidSdk::onVideoPlay();
}

void SdkManager::onVideoPlayInter(std::function<void(bool)> onVideoPlayAction) {
  OnVideoPlayAction = std::move(onVideoPlayAction);
  AndroidSdk::onVideoPlayInter();
}

void SdkManager::VideoFinished(bool completed) {
  // Emptying the slot after the callback would also drop the callback of an advertisement the
  // callback itself asked for (a reward lost): take it out first, then call it.
  std::function<void(bool)> action = std::exchange(OnVideoPlayAction, nullptr);
  if (action) action(completed);
}

void SdkManager::Vibrate() {
  const auto& users = UserQuaroManager::Instance();
  if (users.Record() && !users.Record()->IsVibrate) return;
  Handheld::Vibrate();
}
