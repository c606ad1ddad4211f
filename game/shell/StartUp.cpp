#include "game/shell/StartUp.h"

#include <string>

#include "game/base/DebugUtil.h"
#include "game/board/BoardComponents.h"
#include "game/board/BoardStartUp.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/net/AccountChain.h"
#include "game/net/HttpQuaroManager.h"
#include "game/net/RequestQuaroManager.h"
#include "game/platform/AndroidSdk.h"
#include "game/platform/AudioQuaroManager.h"
#include "game/platform/PelmoMessage.h"
#include "game/platform/SdkManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/MainQuaroPanel.h"
#include "game/screens/RewardScreens.h"
#include "game/screens/Screens.h"
#include "game/screens/SettingsScreens.h"
#include "game/shell/GameContext.h"
#include "game/shell/GameStart.h"
#include "game/shell/ShellComponents.h"
#include "game/tables/TableQuaroManager.h"
#include "game/ui/GameUiComponents.h"
#include "game/ui/UIQuaroManager.h"
#include "runtime/core/ComponentRegistry.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/services/CountryCodes.h"

namespace {
// How long stage 1 waits for the native SDK's country answer, in game seconds.
constexpr double kCountryWaitSeconds = 5.0;

// The panel manager of the UI scene; a scene without one says so once per stage that needs it.
UIQuaroManager* Ui(int stage, const char* what) {
  UIQuaroManager* ui = UIQuaroManager::Instance();
  if (!ui) DebugUtil::Log("start-up stage " + std::to_string(stage) + ": the scene has no UIQuaroManager for " + what);
  return ui;
}

void OnNewPeopleReward(std::shared_ptr<NewPeopleRewardGetS2C> answer) {
  if (!answer || !answer->IsSuccess()) return;
  if (UIQuaroManager* ui = Ui(10, "NewPeoplePopupQuaroPanel")) ui->ShowPanel("NewPeoplePopupQuaroPanel", answer, {});
}
}  // namespace

void RegisterShellComponents() {
  runtime::RegisterComponent<GameStart>("GameStart");
  runtime::RegisterComponent<PelmoMessage>("PelmoMessage");
  GameLogic::RegisterBoardComponents();
  RegisterGameUiComponents();
  RegisterRewardComponents();
  RegisterScreenComponents();
  GameStart::SetStartUp(&RunStartUp);
}

runtime::Routine RunStartUp(GameStart& host) {
  // Routines stop with their host, so the host outlives every step below.
  GameContext::Connect();

  // 0: the loading screen and the native SDK bridge.
  host.Mark(0);
  if (UIQuaroManager* ui = Ui(0, "the loading screen")) ui->SetLoadingPanel(true);
  SdkManager::Instance().Init();
  co_await runtime::NextFrame{};

  // 1: ask the native SDK for the country and wait for its answer; a native part that stays
  // silent does not keep the player on the loading screen: the game goes on with the system's
  // country.
  host.Mark(1);
  SdkManager::Instance().getCountryForMax();
  {
    const double asked = runtime::Time::timeAsDouble();
    co_await runtime::WaitUntil{[asked] {
      return !UserQuaroManager::Instance().CountryCode.empty() ||
             runtime::Time::timeAsDouble() - asked >= kCountryWaitSeconds;
    }};
  }
  if (UserQuaroManager::Instance().CountryCode.empty()) {
    const std::string country = runtime::CountryCodes::ToAlpha2(runtime::CountryCodes::System()).value_or("US");
    runtime::Log::Error("start-up: the native SDK reported no country within " +
                        std::to_string(static_cast<int>(kCountryWaitSeconds)) + " s; going on with " + country);
    UserQuaroManager::Instance().SetCountry(country, "");
  }

  // 2: the configuration tables; the game cannot run without them.
  host.Mark(2);
  if (!TableQuaroManager::Instance().Init()) {
    runtime::Log::Error("start-up stopped at stage 2: the configuration tables did not load");
    co_return;
  }
  co_await runtime::NextFrame{};

  // 3: the player record and the server account requests.
  host.Mark(3);
  UserQuaroManager::Instance().Init();
  co_await runtime::NextFrame{};

  // 4: sounds and music.
  host.Mark(4);
  AudioQuaroManager::Instance().Init();
  co_await runtime::NextFrame{};

  // 5: the panel manager.
  host.Mark(5);
  if (UIQuaroManager* ui = Ui(5, "its Init")) ui->Init();
  co_await runtime::NextFrame{};

  // 6: the board; then wait (no limit) until the account requests are done.
  host.Mark(6);
  GameLogic::StartBoard();
  co_await runtime::WaitUntil{[] { return UserQuaroManager::Instance().IsInitDone; }};

  // 7: the main HUD.
  host.Mark(7);
  if (UIQuaroManager* ui = Ui(7, "MainQuaroPanel")) ui->MainQuaroPanel = runtime::Ref<HudPanelBase>(ui->ShowPanel<MainQuaroPanel>());
  co_await runtime::WaitForSeconds{0.5f};

  // 8: hide the loading screen.
  host.Mark(8);
  if (UIQuaroManager* ui = Ui(8, "the loading screen")) ui->SetLoadingPanel(false);
  co_await runtime::NextFrame{};

  // 9: cash-reward status from the server; the server configuration to the native SDK.
  host.Mark(9);
  RequestQuaroManager::Instance().Init();
  co_await runtime::WaitForSeconds{0.5f};

  // 10: the guide for a new player, or the new-player reward, and play begins.
  host.Mark(10);
  const auto& users = UserQuaroManager::Instance();
  if (users.IsGuiding()) {
    // The guide's start button lets play begin.
    if (UIQuaroManager* ui = Ui(10, "GuideQuaroPanel")) ui->ShowPanel<GuideQuaroPanel>();
    else GameLogic::QuaroGameLogicManager::Instance().CanPlay = true;
  } else {
    if (users.Record() && users.Record()->Gold.cents <= 0)
      RequestQuaroManager::Instance().NewPeopleRewardQuaroGet(&OnNewPeopleReward);
    GameLogic::QuaroGameLogicManager::Instance().CanPlay = true;
  }
  host.Finish();
}
