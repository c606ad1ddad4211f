/*
 * Ties each reward-screen class to the string it is registered under, so that a component named in
 * content is built as the right C++ type. RegisterShellComponents calls this along with the board,
 * UI and screen registrations, before it hands GameStart its start-up routine. Each string repeats
 * its class name exactly, and a new component needs its own line here.
 */
#include "game/screens/RewardScreens.h"

#include "game/screens/AccountPanels.h"
#include "game/screens/CoinGiftPanels.h"
#include "game/screens/GetQuaroPanel.h"
#include "game/screens/GoldGetQuaroPanel.h"
#include "game/screens/LuckyDrawQuaroPanel.h"
#include "game/screens/MergeRewardQuaroPanel.h"
#include "game/screens/NewPeoplePopupQuaroPanel.h"
#include "game/screens/RewardQuaroPanel.h"
#include "game/screens/SkinPanel.h"
#include "runtime/core/ComponentRegistry.h"

void RegisterRewardComponents() {
  runtime::RegisterComponent<GoldGetQuaroPanel>("GoldGetQuaroPanel");
  runtime::RegisterComponent<UserInfoQuaroPanel>("UserInfoQuaroPanel");
  runtime::RegisterComponent<ChannelInfoQuaroPanel>("ChannelInfoQuaroPanel");
  runtime::RegisterComponent<UserInfoSureQuaroPanel>("UserInfoSureQuaroPanel");
  runtime::RegisterComponent<GoldGetSuccessQuaroPanel>("GoldGetSuccessQuaroPanel");
  runtime::RegisterComponent<LuckyDrawQuaroPanel>("LuckyDrawQuaroPanel");
  runtime::RegisterComponent<GetQuaroPanel>("GetQuaroPanel");
  runtime::RegisterComponent<GetItem>("GetItem");
  runtime::RegisterComponent<RewardQuaroPanel>("RewardQuaroPanel");
  runtime::RegisterComponent<MergeRewardQuaroPanel>("MergeRewardQuaroPanel");
  runtime::RegisterComponent<NewPeoplePopupQuaroPanel>("NewPeoplePopupQuaroPanel");
  runtime::RegisterComponent<SkinPanel>("SkinPanel");
  // SkinCell sits on the template inside SkinPanel, and PanelRefresh looks the component up on
  // each copy it makes.
  runtime::RegisterComponent<SkinCell>("SkinCell");
  runtime::RegisterComponent<LuckyBoxQuaroPanel>("LuckyBoxQuaroPanel");
  runtime::RegisterComponent<DayCoinQuaroPanel>("DayCoinQuaroPanel");
}
