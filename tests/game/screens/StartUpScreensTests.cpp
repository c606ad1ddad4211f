// A new player's start-up on the game's own scenes, headless: the loading bar from the first
// frame, the HUD over the board once the account is ready, the loading screen gone, then the
// guide, whose start button lets play begin.
#include <gtest/gtest.h>

#include "game/board/QuaroGameLogicManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/MainQuaroPanel.h"
#include "game/screens/PermanentScreens.h"
#include "game/screens/SettingsScreens.h"
#include "game/shell/GameStart.h"
#include "game/ui/UIQuaroManager.h"
#include "runtime/assets/Resources.h"
#include "runtime/core/Core.h"
#include "runtime/physics/PhysicsComponents.h"
#include "runtime/physics/PhysicsSettings.h"
#include "runtime/render/RenderComponents.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiComponents.h"
#include "tests/game/shell/ShellWorld.h"
#include "tests/support/ProfileAccess.h"

namespace {

TEST(StartUpScreens, ANewPlayerSeesTheLoadingBarThenTheHudAndTheGuide) {
  shelltest::ShellWorld w;
  runtime::RegisterRenderComponents();
  runtime::RegisterUiComponents();
  runtime::RegisterPhysicsComponents();
  if (auto text = runtime::Resources::LoadText("Settings/Physics"))
    if (auto settings = runtime::PhysicsSettings::Parse(*text); settings) settings.settings->Apply();
  int chains = 0;
  UserQuaroManager::Instance().Links.StartAccountChain = [&chains](UserQuaroManager&) { ++chains; };
  w.http().AnswerUrl("/pop/cfg/tarList", runtime::ScriptedHttpTransport::Ok(R"({"resCode":"SUC-ERR"})"));
  ASSERT_FALSE(runtime::Resources::LoadScene("Scenes/Main").empty());
  GameStart* start = GameStart::Instance();
  ASSERT_NE(start, nullptr);
  UIQuaroManager* ui = UIQuaroManager::Instance();
  ASSERT_NE(ui, nullptr);
  auto* loading = dynamic_cast<LoadingPanel*>(ui->LoadingPanel.Get());
  ASSERT_NE(loading, nullptr);

  w.Frames(1);
  EXPECT_EQ(start->CurrentStage(), 0);
  EXPECT_TRUE(loading->gameObject().activeInHierarchy());
  EXPECT_TRUE(loading->IsShowLoading());

  for (int i = 0; i < 600 && start->CurrentStage() < 6; ++i) w.Frames(1);
  ASSERT_EQ(start->CurrentStage(), 6);
  w.Frames(60);  // the account is not ready yet: the bar waits at 90 %
  EXPECT_EQ(chains, 1);
  EXPECT_FLOAT_EQ(loading->Slider->value(), 0.9f);
  EXPECT_EQ(loading->JinDu->text, "90,00%");  // a Brazilian player's decimals
  EXPECT_FALSE(ui->IsOpenUIPanel<MainQuaroPanel>());

  UserQuaroManager::Instance().IsInitDone = true;
  for (int i = 0; i < 600 && start->CurrentStage() < 8; ++i) w.Frames(1);
  ASSERT_TRUE(ui->IsOpenUIPanel<MainQuaroPanel>());
  EXPECT_EQ(ui->MainQuaroPanel.Get(), ui->GetUIPanel<MainQuaroPanel>());
  w.Frames(20);
  EXPECT_FALSE(loading->gameObject().activeInHierarchy());
  EXPECT_EQ(loading->JinDu->text, "100,00%");

  for (int i = 0; i < 600 && start->CurrentStage() < GameStart::kDone; ++i) w.Frames(1);
  ASSERT_EQ(start->CurrentStage(), GameStart::kDone);
  auto* guide = ui->GetUIPanel<GuideQuaroPanel>();
  ASSERT_NE(guide, nullptr);
  EXPECT_FALSE(GameLogic::QuaroGameLogicManager::Instance().CanPlay);
  w.Frames(20);
  guide->Start->Press();
  EXPECT_TRUE(GameLogic::QuaroGameLogicManager::Instance().CanPlay);
  EXPECT_EQ(ProfileTestAccess::Slot()->GuideIndex, 1);
}

}  // namespace
