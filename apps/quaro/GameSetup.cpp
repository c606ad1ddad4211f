/*
 * Wires the game together in steps that main takes in turn: component types are registered,
 * options applied, systems added to the scene, then content loaded. Registration has to come
 * before loading, because the content names those components. The one state kept here is the
 * desktop SDK, which ConfigureGame sets and AdvertisementsAsked reads.
 */
#include "apps/quaro/GameSetup.h"

#include "game/net/HttpQuaroManager.h"
#include "game/platform/NativeMessages.h"
#include "game/shell/ShellComponents.h"
#include "runtime/app/Options.h"
#include "runtime/assets/Resources.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/ComponentRegistry.h"
#include "runtime/core/Log.h"
#include "runtime/physics/PhysicsComponents.h"
#include "runtime/physics/PhysicsSettings.h"
#include "runtime/render/RenderComponents.h"
#include "runtime/services/HttpSystem.h"
#include "runtime/ui/UiComponents.h"
#include "sdk/DesktopSdk.h"

namespace {
// Empty until ConfigureGame gets past the server check, then held so the counts can still be read
// during and after the frame loop.
std::shared_ptr<sdk::DesktopSdk> g_sdk;
}  // namespace

void RegisterGameComponents() {
  runtime::RegisterCoreComponents();
  runtime::RegisterRenderComponents();
  runtime::RegisterUiComponents();
  runtime::RegisterAudioComponents();
  runtime::RegisterPhysicsComponents();
  RegisterShellComponents();
}

bool ConfigureGame(const runtime::AppOptions& options, const std::string& dataDir, std::string* error) {
  // Without --server the manager keeps the base URL it has. A refused URL returns before the SDK
  // is installed.
  if (!options.server.empty()) {
    std::string why;
    if (!HttpQuaroManager::Instance().SetBaseUrl(options.server, &why)) {
      if (error) *error = "--server " + options.server + ": " + why;
      return false;
    }
  }
  g_sdk = sdk::InstallDesktopSdk(sdk::DesktopSdkSettings::FromOptions(options, dataDir));
  return true;
}

std::map<std::string, int64_t> AdvertisementsAsked() {
  // Before the SDK exists the map has no keys at all, rather than zero counts.
  if (!g_sdk) return {};
  return {{"rewarded", g_sdk->rewardedAsked()}, {"interstitial", g_sdk->interstitialsAsked()}};
}

void AddGameSystems(runtime::Scene& scene) {
  runtime::AddHttpSystem(scene);
  AddNativeMessageSystem(scene);
}

bool LoadGameScenes() {
  // Layers first: scenes and templates name them.
  auto settingsText = runtime::Resources::LoadText("Settings/Physics");
  if (!settingsText) {
    runtime::Log::Error("the physics settings \"Settings/Physics\" are missing");
    return false;
  }
  auto settings = runtime::PhysicsSettings::Parse(*settingsText);
  if (!settings) {
    runtime::Log::Error("Settings/Physics: " + settings.error);
    return false;
  }
  settings.settings->Apply();
  // An empty result is the only failure signal here, so a scene that yields nothing also stops the
  // start-up.
  if (runtime::Resources::LoadScene("Scenes/Main").empty()) {
    runtime::Log::Error("the main scene \"Scenes/Main\" is missing or broken");
    return false;
  }
  return true;
}
