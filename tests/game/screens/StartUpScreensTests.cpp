// A new player's start-up on the game's own scenes, headless: the loading bar from the first
// frame, the HUD over the board once the account is ready, the loading screen gone, then the
// guide, whose start button lets play begin.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
#include "game/board/Game.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/HeroCar.h"
#include "game/screens/LevelResultScreens.h"
#include "game/screens/SkinPanel.h"
#include "runtime/input/Input.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UiConvert.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiComponents.h"
#include "tests/game/shell/ShellWorld.h"
#include "tests/support/ProfileAccess.h"

namespace {

// The screen point at the centre of a UI node, as a finger would press it.
glm::vec2 CentreOf(runtime::GameObject& node) {
  auto* rect = node.GetComponent<runtime::RectTransform>();
  const auto corners = rect->GetWorldCorners();
  const runtime::Camera* camera = runtime::EventCameraOf(*rect);
  return 0.5f * (runtime::RectTransformUtility::WorldToScreenPoint(camera, corners[0]) +
                 runtime::RectTransformUtility::WorldToScreenPoint(camera, corners[2]));
}

void Tap(shelltest::ShellWorld& w, glm::vec2 at) {
  runtime::Input::PushPointer(runtime::PointerPhase::Down, at);
  w.Frames(1);
  runtime::Input::PushPointer(runtime::PointerPhase::Up, at);
  w.Frames(2);
}

void Drag(shelltest::ShellWorld& w, glm::vec2 from, glm::vec2 to) {
  runtime::Input::PushPointer(runtime::PointerPhase::Down, from);
  w.Frames(1);
  for (int i = 1; i <= 6; ++i) {
    runtime::Input::PushPointer(runtime::PointerPhase::Move, from + (to - from) * (i / 6.0f));
    w.Frames(1);
  }
  runtime::Input::PushPointer(runtime::PointerPhase::Up, to);
  w.Frames(2);
}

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

  // Until Start, the guide takes every tap and drag: the HUD's car skins button behind it opens
  // nothing, and a drag on the street launches no car.
  auto& logic = GameLogic::QuaroGameLogicManager::Instance();
  auto* hud = ui->GetUIPanel<MainQuaroPanel>();
  ASSERT_NE(hud, nullptr);
  ASSERT_TRUE(hud->CarBtn);
  Tap(w, CentreOf(hud->CarBtn->gameObject()));
  EXPECT_FALSE(ui->IsOpenUIPanel<SkinPanel>()) << "the skins button answered behind the guide";
  GameLogic::HeroCar* hero = logic.HeroCar.Get();
  ASSERT_NE(hero, nullptr);
  const glm::vec3 at = hero->transform().position();
  const runtime::Camera* camera = logic.Game->GameCamera.Get();
  const glm::vec2 from(camera->WorldToScreenPoint(at)), to(camera->WorldToScreenPoint(at + glm::vec3(1.5f, 0, 0)));
  Drag(w, from, to);
  w.Frames(30);
  EXPECT_EQ(logic.HeroCar.Get(), hero);
  EXPECT_TRUE(hero->IsWaiting()) << "a drag behind the guide launched the car";
  EXPECT_NEAR(hero->transform().position().x, at.x, 0.01f);
  EXPECT_TRUE(ui->IsOpenUIPanel<GuideQuaroPanel>());

  // Its own button still answers a finger; then the board and the HUD do.
  Tap(w, CentreOf(guide->Start->gameObject()));
  EXPECT_TRUE(logic.CanPlay);
  EXPECT_EQ(ProfileTestAccess::Slot()->GuideIndex, 1);
  w.Frames(30);
  Drag(w, from, to);
  w.Frames(10);
  EXPECT_FALSE(hero->IsWaiting()) << "after Start a drag launches the car";

  // Replay, from the settings: the street starts again with a fresh board; Continue goes on.
  w.Frames(120);
  const auto numbers = [&] {
    std::vector<int32_t> out;
    for (runtime::Transform* t : logic.Game->EnemyContainer->Children())
      if (auto* car = t->gameObject().GetComponent<GameLogic::EnemyCar>(); car && !t->gameObject().IsDestroyPending())
        out.push_back(car->CarNumber);
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto cars = [&] {
    std::vector<runtime::Ref<runtime::GameObject>> out;
    for (runtime::Transform* t : logic.Game->EnemyContainer->Children()) out.emplace_back(&t->gameObject());
    return out;
  };
  for (const char* button : {"ContinueBtn", "ReplayBtn"}) {
    SCOPED_TRACE(button);
    const auto before = cars();
    ASSERT_FALSE(before.empty());
    const auto alive = [&] {
      return std::count_if(before.begin(), before.end(), [](const auto& r) { return r && !r->IsDestroyPending(); });
    };
    auto* settings = ui->ShowPanel<SettingQuaroPanel>();
    ASSERT_NE(settings, nullptr);
    w.Frames(30);
    settings->ReplayCall();
    w.Frames(30);
    auto* replay = ui->GetUIPanel<ReplayQuaroPanel>();
    ASSERT_NE(replay, nullptr);
    (std::string(button) == "ReplayBtn" ? replay->ReplayBtn : replay->ContinueBtn)->Press();
    w.Frames(240);
    EXPECT_FALSE(ui->IsOpenUIPanel<ReplayQuaroPanel>());
    if (std::string(button) == "ContinueBtn") {
      // The street goes on (its cars may merge meanwhile, but not all of them go).
      EXPECT_GT(alive(), 0) << "continue goes on with the street";
      ui->HidePanel<SettingQuaroPanel>();
      w.Frames(30);
    } else {
      EXPECT_EQ(alive(), 0) << "every car of the street before went";
      EXPECT_EQ(numbers(), (std::vector<int32_t>{4, 4, 4, 4})) << "a fresh board";
      EXPECT_FALSE(ui->IsOpenUIPanel<SettingQuaroPanel>());
    }
  }
}

}  // namespace
