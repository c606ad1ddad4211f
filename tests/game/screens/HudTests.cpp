/*
 * Drives the main HUD panel and the screen queue through a scripted world and checks the texts,
 * badges, colours and motions that result. Each test makes its own ScreensWorld, edits the player
 * record, and then either opens the HUD or calls a Refresh method, because the widgets copy the
 * record at those moments. Time moves only when a test asks for frames or seconds, at 50 frames to
 * the second, so the animation checks are sums of 0.02 s steps. The board logic is reached through
 * a shared instance. BoardUnderHud builds a real board there for the test that needs cars and
 * touch, while other tests use the logic without a built board.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <unistd.h>
#include <vector>

#include "game/board/BoardStartUp.h"
#include "game/board/Game.h"
#include "game/records/EnemyKeyInfo.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/cars/GameGenerate.h"
#include "game/cars/BaseGenerate.h"
#include "game/cars/HeroCar.h"
#include "game/net/S2CRecords.h"
#include "game/platform/AudioQuaroManager.h"
#include "game/platform/SdkManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/LevelResultScreens.h"
#include "game/screens/GoldGetQuaroPanel.h"
#include "game/screens/MainQuaroPanel.h"
#include "game/screens/QuaroScreens.h"
#include "game/tables/TableQuaroManager.h"
#include "game/ui/UIQuaroManager.h"
#include "runtime/core/ComponentRegistry.h"
#include "runtime/core/Core.h"
#include "runtime/assets/Resources.h"
#include "runtime/input/Input.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsComponents.h"
#include "runtime/physics/PhysicsSettings.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Screen.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiConvert.h"
#include "tests/game/screens/ScreensWorld.h"

namespace {
using screenstest::ScreensWorld;

runtime::GameObject& N(MainQuaroPanel& hud, const std::string& path) { return ScreensWorld::Node(hud.gameObject(), path); }

TEST(MainQuaroPanel, OpensWithTheBalancesAndEveryPartOfTheRecord) {
  ScreensWorld w("pt", "BR");
  // The record is filled before OpenHud, since the opening HUD reads its first values from it.
  // Gold is kept in cents, so 1250 has to come out as 12,50 with the Brazilian decimal comma.
  w.record().Gold.cents = 1250;
  w.record().Coin = 340;
  w.record().CarMaxNumber = 128;
  w.record().Car2048Count = 3;
  w.record().InfoRedPoint = false;
  MainQuaroPanel& hud = w.OpenHud();
  // The bytes C2 A0 are a UTF-8 no-break space. The literal is split after them because a hex
  // escape takes in all the hex digits that follow, and would otherwise swallow the 12 of the
  // amount.
  EXPECT_EQ(hud.GoldText->text, "R$\xC2\xA0" "12,50");
  EXPECT_EQ(hud.CoinText->text, "340");
  // The target is the next number after the largest car made: 128 doubled is 256.
  EXPECT_EQ(hud.CarTarget->text, "256");
  EXPECT_EQ(hud.Car2048Count->text, "3");
  EXPECT_FALSE(hud.InfoRedPoints->activeSelf());
  EXPECT_FALSE(hud.GoldGetTip->transform().parent()->gameObject().activeSelf());
  EXPECT_EQ(hud.CarCount->text, "0/40");
  // The text of the withdraw button is the player's language.
  EXPECT_EQ(N(hud, "GoldGetBtn/Text").GetComponent<runtime::Text>()->text, "Sacar");
}

TEST(MainQuaroPanel, TheCarCountTurnsRedAtTheLimitAndBackBelowIt) {
  ScreensWorld w;
  MainQuaroPanel& hud = w.OpenHud();
  // The normal colour is taken from the scene before any refresh. The assertion below it makes
  // sure it isn't already red, as the colour checks could not tell the two states apart then.
  const glm::vec4 authored = hud.CarCount->color;
  ASSERT_NE(authored, glm::vec4(1, 0, 0, 1));
  struct Case {
    int32_t count;
    const char* text;
    bool red;
  };
  // The order matters: 39 comes after 41, so the last case shows the colour being restored and not
  // just left alone. The limit itself, 40, already counts as red.
  for (const Case& c : std::vector<Case>{{12, "12/40", false}, {40, "40/40", true}, {41, "41/40", true}, {39, "39/40", false}}) {
    hud.RefreshCarCount(c.count);
    EXPECT_EQ(hud.CarCount->text, c.text);
    EXPECT_EQ(hud.CarCount->color, c.red ? glm::vec4(1, 0, 0, 1) : authored) << c.count;
  }
  // A full street is the board's to watch: the HUD neither blocks input nor opens a screen.
  w.Seconds(2.5f);
  // By now 2.5 s have passed, longer than the 2 s a full street is held for, so a fail screen
  // opened with that delay would be showing.
  EXPECT_EQ(w.ui().MaskCount(), 0);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<PassLevelFailQuaroPanel>());
}

TEST(MainQuaroPanel, PowerUpBadgesFollowTheStock) {
  ScreensWorld w;
  MainQuaroPanel& hud = w.OpenHud();
  // Zero and negative stock must look alike: the add mark on, the count off. Ending on 3 shows
  // that the two marks swap back when stock returns.
  for (int32_t stock : {0, -1, 3}) {
    w.record().BombCarCount = stock;
    w.record().DoubleCarCount = stock;
    hud.RefreshBombCarCount();
    hud.RefreshDoubleCarCount();
    for (const char* button : {"BombBtn", "DoubleBtn"}) {
      const std::string b = button;
      EXPECT_EQ(N(hud, b + "/Add").activeSelf(), stock <= 0) << b << " " << stock;
      EXPECT_EQ(N(hud, b + "/Count").activeSelf(), stock > 0) << b << " " << stock;
      // The number is written even while its node is hidden, so a stock of -1 still gives the text
      // -1.
      EXPECT_EQ(N(hud, b + "/Count/Value").GetComponent<runtime::Text>()->text, std::to_string(stock));
    }
  }
}

TEST(MainQuaroPanel, PowerUpButtonsSpawnFromStockOrAskForAVideo) {
  ScreensWorld w;
  MainQuaroPanel& hud = w.OpenHud();
  w.record().BombCarCount = 1;
  w.record().DoubleCarCount = 0;
  // The board's waiting hero car (the board itself is not built: nothing takes its place).
  auto& board = GameLogic::QuaroGameLogicManager::Instance();
  // A bare object with a HeroCar component is enough here, because the power-up calls look at the
  // waiting car's type.
  auto& hero = runtime::GameObject::Create("hero")->AddComponent<GameLogic::HeroCar>();
  // No waiting car, the same power-up waiting, or the red car: nothing happens.
  board.HeroCar = nullptr;
  hud.BombCall();
  board.HeroCar = &hero;
  for (GameLogic::HeroCarType waiting : {GameLogic::HeroCarType::bombCar, GameLogic::HeroCarType::redCar}) {
    hero.carType = waiting;
    hud.BombCall();
  }
  EXPECT_EQ(w.NativeCalls("onPlayVideoZVM"), 0);
  // With stock the power-up car is asked of the board; the stock drops only when it is launched.
  hero.carType = GameLogic::HeroCarType::doubleCar;
  hud.BombCall();
  EXPECT_EQ(w.NativeCalls("onPlayVideoZVM"), 0);
  EXPECT_EQ(w.record().BombCarCount, 1);
  // Without stock a video is asked for; a failed video still pays, and nothing is spawned.
  hero.carType = GameLogic::HeroCarType::normalCar;
  hud.DoubleCall();
  // The checks above found no video request, so this one comes from DoubleCall alone. The stock
  // stays at 0 until the video reports back.
  EXPECT_EQ(w.NativeCalls("onPlayVideoZVM"), 1);
  EXPECT_EQ(w.record().DoubleCarCount, 0);
  SdkManager::VideoFinished(false);
  EXPECT_EQ(w.record().DoubleCarCount, 2);  // "RewardVideoDoubleCarCount"
  EXPECT_TRUE(N(hud, "DoubleBtn/Count").activeSelf());
  // Comparing the whole list also proves that the earlier ignored presses showed no tip.
  EXPECT_EQ(w.PopTips(), std::vector<std::string>{"You now have 2 double cars."});
}

// Withdraw pressed with no server: the press is answered with the network message, not silence;
// with an answer the withdrawal screen opens.
TEST(MainQuaroPanel, WithdrawWithNoAnswer_ShowsTheNetworkMessage) {
  ScreensWorld w;
  MainQuaroPanel& hud = w.OpenHud();
  w.Frames(2);
  ASSERT_TRUE(hud.GoldGetBtn);
  hud.GoldGetBtn->Press();
  // The answer arrives some frames after the press, so this polls for up to 120 frames, or 2.4 s,
  // and stops at the first tip.
  for (int i = 0; i < 120 && w.PopTips().empty(); ++i) w.Frames(1);
  EXPECT_EQ(w.PopTips(), std::vector<std::string>{"Network error. Please check your connection and try again."});
  EXPECT_FALSE(w.ui().IsOpenUIPanel<GoldGetQuaroPanel>());
}

TEST(MainQuaroPanel, ALaunchOnTheBoardShowsTheStockItLeft) {
  ScreensWorld w;
  MainQuaroPanel& hud = w.OpenHud();
  w.record().BombCarCount = 2;
  w.record().DoubleCarCount = 2;
  auto& board = GameLogic::QuaroGameLogicManager::Instance();
  // The test calls no Refresh method after a launch, so the badge text can only change if the
  // launch itself updates the HUD. Here the stock of double cars goes from 2 to 1 and the bombs
  // stay at 2.
  board.Launch(GameLogic::HeroCarType::doubleCar);
  EXPECT_EQ(w.record().DoubleCarCount, 1);
  EXPECT_EQ(w.record().BombCarCount, 2);
  EXPECT_EQ(N(hud, "DoubleBtn/Count/Value").GetComponent<runtime::Text>()->text, "1");
  board.Launch(GameLogic::HeroCarType::bombCar);
  EXPECT_EQ(N(hud, "BombBtn/Count/Value").GetComponent<runtime::Text>()->text, "1");
  // A normal car uses up no stock, so both counts stay at 1, yet it still plays the launch sound.
  // That makes three sounds for the three launches.
  board.Launch(GameLogic::HeroCarType::normalCar);
  EXPECT_EQ(w.record().DoubleCarCount, 1);
  EXPECT_EQ(w.record().BombCarCount, 1);
  EXPECT_TRUE(board.IsAddMergeCount);
  EXPECT_EQ(w.SoundsPlayed("Car_Go"), 3);
}

// The board built under the HUD on the real UI scene, with a finger for both.
class BoardUnderHud {
public:
  // Order matters: the physics components are registered and the settings applied before
  // StartBoard creates objects that depend on them. The world is held by reference and must
  // outlive this object, and the tests open the HUD before making it.
  explicit BoardUnderHud(ScreensWorld& w) : _w(w) {
    runtime::RegisterPhysicsComponents();
    if (auto text = runtime::Resources::LoadText("Settings/Physics"))
      if (auto settings = runtime::PhysicsSettings::Parse(*text)) settings.settings->Apply();
    built = GameLogic::StartBoard();
    Logic().CanPlay = true;
    // Waits for the first cars to be placed, for at most 10 s. A missing generator counts as done,
    // so a board that failed to start doesn't use up the wait; the test finds that out from built.
    Until([] { return !Logic().GameGenerate || !Logic().GameGenerate->IsFilling(); }, 10.0f);
  }
  // Physics settings are global, so they are put back here to keep them from reaching the next
  // test.
  ~BoardUnderHud() { runtime::Physics::ResetSettings(); }

  static GameLogic::QuaroGameLogicManager& Logic() { return GameLogic::QuaroGameLogicManager::Instance(); }
  // Runs frames until done() holds or the time is up; 3 s gives at most 150 frames. The condition
  // is tested before each frame, so one that already holds costs no time, and once more at the
  // end, so success on the last frame counts. It must therefore bear being called repeatedly.
  bool Until(const std::function<bool()>& done, float seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 50) && !done(); ++i) _w.Frames(1);
    return done();
  }
  // Returns the hero once it is ready to launch, or null after 3 s. The reference is read afresh
  // at each check because the board may set or replace its hero while frames run.
  GameLogic::HeroCar* WaitingHero() {
    auto hero = [] { return Logic().HeroCar.Get(); };
    Until([&] { return hero() && hero()->IsWaiting(); }, 3.0f);
    return hero() && hero()->IsWaiting() ? hero() : nullptr;
  }
  // Cars marked for destruction can still hang under the container, so they are left out. The
  // result is a separate list, which lets callers remove cars while looping over it.
  std::vector<runtime::GameObject*> Cars() const {
    std::vector<runtime::GameObject*> out;
    for (runtime::Transform* t : Logic().Game->EnemyContainer->Children())
      if (!t->gameObject().IsDestroyPending()) out.push_back(&t->gameObject());
    return out;
  }
  // `count` cars in rows up the street, no two equal neighbours.
  void FillStreet(int count) {
    for (runtime::GameObject* car : Cars()) {
      // Detaching the car first takes it out of the container's children before the new ones are
      // placed.
      car->transform().SetParent(nullptr, false);
      runtime::DestroyImmediate(car);
    }
    // Nine numbers over rows of five keep equal cars apart: side by side the index differs by 1,
    // and from row to row by 5, neither a multiple of 9. Car 8 is 1024, car 9 beside it is 4, and
    // car 13 behind it is 64.
    const int32_t numbers[] = {4, 8, 16, 32, 64, 128, 256, 512, 1024};
    const glm::quat halfTurn = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
    for (int i = 0; i < count; ++i) {
      // Five columns run from x -2.4 to 2.4, with rows 2.2 apart starting at z 5.5. Car 7, for
      // example, stands in column 2 of row 1, at x 0 and z 7.7. Forty cars make eight rows, the
      // last at z 20.9.
      const glm::vec3 at(-2.4f + 1.2f * (i % 5), 0.0f, 5.5f + 2.2f * static_cast<float>(i / 5));
      GameLogic::EnemyKeyInfo info(GameLogic::TransformCopy(at, halfTurn, glm::vec3(1.0f)), numbers[i % 9], false);
      Logic().GameGenerate->SingleEnemyGenerate->Spawn(info);
    }
  }
  // A finger drags the waiting hero half a lane to the right and lifts: a launch.
  void SwipeHero(GameLogic::HeroCar& hero) {
    auto* camera = Logic().Game->GameCamera.Get();
    const glm::vec3 at = hero.transform().position();
    // The drag is one world unit to the right, projected through the game camera, so it doesn't
    // depend on the screen's size in pixels.
    const glm::vec2 from(camera->WorldToScreenPoint(at)), to(camera->WorldToScreenPoint(at + glm::vec3(1.0f, 0, 0)));
    runtime::Input::PushPointer(runtime::PointerPhase::Down, from);
    _w.Frames(1);
    for (int i = 1; i <= 3; ++i) {
      // Moves in thirds with a frame after each event, so the game sees a press, a drag and a
      // release as separate steps. The whole swipe takes five frames, or 0.1 s.
      runtime::Input::PushPointer(runtime::PointerPhase::Move, from + (to - from) * (i / 3.0f));
      _w.Frames(1);
    }
    runtime::Input::PushPointer(runtime::PointerPhase::Up, to);
    _w.Frames(1);
  }
  // A tap in the middle of a HUD node, through the UI's own hit-testing.
  void Tap(const runtime::GameObject& node) {
    // Brings the layout up to date first, or the corners could be those from before the latest
    // change.
    runtime::Canvas::ForceUpdateCanvases();
    const auto c = node.GetComponent<runtime::RectTransform>()->GetWorldCorners();
    // Corners 0 and 2 are opposite each other, so their average is the centre of the node.
    const glm::vec2 screen((c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f);
    // Press and release go in before the same frame at the same point, unlike the swipe, which
    // spreads its events over frames.
    runtime::Input::PushPointer(runtime::PointerPhase::Down, screen);
    runtime::Input::PushPointer(runtime::PointerPhase::Up, screen);
    _w.Frames(1);
  }

  // Holds StartBoard's result; tests assert it before they touch the cars or the hero.
  bool built = false;

private:
  ScreensWorld& _w;
};

TEST(MainQuaroPanel, AFullStreetHoldsLaunchesAndButtonsForTwoSeconds) {
  ScreensWorld w;
  // Pointer input is global state, so anything left over from an earlier test is cleared before
  // the first touch.
  runtime::Input::Reset();
  MainQuaroPanel& hud = w.OpenHud();
  BoardUnderHud board(w);
  ASSERT_TRUE(board.built);
  GameLogic::HeroCar* hero = board.WaitingHero();
  ASSERT_NE(hero, nullptr);
  // The hero can be destroyed while frames run, so later checks go through this reference, which
  // can be tested first, and not through the raw pointer.
  runtime::Ref<GameLogic::HeroCar> heroRef(hero);

  board.FillStreet(40);
  w.Seconds(0.3f);
  EXPECT_EQ(hud.CarCount->text, "40/40");
  EXPECT_TRUE(w.ui().Mask->activeSelf());
  board.SwipeHero(*hero);
  EXPECT_TRUE(heroRef && heroRef->IsWaiting()) << "a launch under the full street's hold";
  board.Tap(hud.SettingBtn->gameObject());
  w.Seconds(0.3f);
  EXPECT_FALSE(w.ui().IsOpen("SettingQuaroPanel")) << "a button under the full street's hold";

  // Cars go meanwhile: the hold still lasts its 2 s, then no fail screen, and play goes on.
  for (int i = 0; i < 3; ++i) BoardUnderHud::Logic().destroySingleEnemy(board.Cars()[static_cast<size_t>(i)], true);
  w.Seconds(1.0f);  // 1.7 s of the hold
  // Three cars have been taken off the full street, yet the mask is still up: the hold runs by
  // time and is not lifted by a falling count.
  EXPECT_TRUE(w.ui().Mask->activeSelf());
  board.Tap(hud.SettingBtn->gameObject());
  EXPECT_FALSE(w.ui().IsOpen("SettingQuaroPanel"));
  // Counted from the fill, the waits, the swipe and the taps add up to about 1.74 s, so this
  // brings the clock to about 2.24 s, past the 2 s hold.
  w.Seconds(0.5f);
  EXPECT_FALSE(w.ui().Mask->activeSelf());
  EXPECT_FALSE(w.ui().IsOpen(PassLevelFailQuaroPanel::kPanelName));
  ASSERT_TRUE(heroRef && heroRef->IsWaiting());
  board.SwipeHero(*heroRef);
  // A hero that no longer exists counts as launched too, hence the test of the reference before
  // IsWaiting.
  EXPECT_FALSE(heroRef && heroRef->IsWaiting()) << "the hero launches once the hold is over";
  board.Tap(hud.SettingBtn->gameObject());
  EXPECT_TRUE(w.ui().IsOpen("SettingQuaroPanel"));
}

// The level-up screen waits behind the merge-reward screen; merges under the level-up screen or
// the lucky draw are held back from the count.
TEST(QuaroScreens, TheLevelUpWaitsForTheMergeRewardAndTheLevelUpHoldsTheMergeCount) {
  ScreensWorld w;
  w.OpenHud();
  QuaroScreens screens;
  EXPECT_FALSE(screens.MergeCountHeld());
  auto* reward = w.ui().ShowPanel("MergeRewardQuaroPanel", std::make_shared<MergeRewardQuaroS2C>(), {});
  ASSERT_NE(reward, nullptr);
  // The queue length is noted first, so the check below proves that the level-up added exactly one
  // action instead of opening its screen.
  const size_t queued = w.ui().ActionList.size();
  screens.PlayerLevelUp();
  EXPECT_FALSE(w.ui().IsOpenUIPanel<PassLevelSuccessQuaroPanel>());
  ASSERT_EQ(w.ui().ActionList.size(), queued + 1);
  w.ui().HidePanel("MergeRewardQuaroPanel");
  // The test runs the queued action by hand once the reward screen is hidden, so nothing here
  // depends on when the queue would be worked off.
  w.ui().ActionList.back()();
  EXPECT_TRUE(w.ui().IsOpenUIPanel<PassLevelSuccessQuaroPanel>());
  EXPECT_TRUE(screens.MergeCountHeld());
}

TEST(MainQuaroPanel, TheLevelBarHidesForTheLastTwoLevels) {
  ScreensWorld w;
  // The last level comes from the table, so the test follows changes to it. The assertion below
  // keeps last - 2 at 2 or more.
  const int32_t last = TableQuaroManager::Instance().LevelExpTable->list.back().level;
  ASSERT_GT(last, 3);
  MainQuaroPanel& hud = w.OpenHud();
  runtime::GameObject& bar = hud.GameLevelSlider->transform().parent()->gameObject();
  // This is the highest level that still shows the bar; one level more hides it.
  w.record().Level = last - 2;
  hud.RefreshPlayerLevel();
  EXPECT_TRUE(bar.activeSelf());
  EXPECT_EQ(hud.GameLevel->text, "Lv" + std::to_string(last - 2) + " ");
  EXPECT_FLOAT_EQ(hud.GameLevelSlider->value(), UserQuaroManager::Instance().GetExpPercent());
  w.record().Level = last - 1;
  hud.RefreshPlayerLevel();
  EXPECT_FALSE(bar.activeSelf());
  w.record().Level = 3;  // nothing here shows it again
  // Hiding is one-way for this panel: a refresh at a low level leaves the bar off.
  hud.RefreshPlayerLevel();
  EXPECT_FALSE(bar.activeSelf());
}

TEST(MainQuaroPanel, TheDailyCoinBadgeShowsWhatIsLeft) {
  ScreensWorld w;
  MainQuaroPanel& hud = w.OpenHud();
  // The badge is the text's parent. Only its visibility depends on the count; the text is written
  // in each case, even as 0 or -2.
  runtime::GameObject& badge = hud.CoinGetPoints->transform().parent()->gameObject();
  for (int32_t left : {3, 0, -2}) {
    w.record().GetCoinRemainTimes = left;
    hud.RefreshCoinGetRedPoint();
    EXPECT_EQ(badge.activeSelf(), left > 0);
    EXPECT_EQ(hud.CoinGetPoints->text, std::to_string(left));
  }
}

TEST(MainQuaroPanel, TheLuckyDrawOpensByItselfOnlyWhenNothingElseIsShowing) {
  ScreensWorld w;
  MainQuaroPanel& hud = w.OpenHud();
  w.record().Score = 0;
  // The argument says whether the draw may open by itself, and the result says whether it did. The
  // red point follows the score alone, so it can be lit while the screen stays closed.
  EXPECT_FALSE(hud.RefreshLuckyDrawRedPoint(true));
  EXPECT_FALSE(hud.LuckyDrawRedPoint->activeSelf());
  w.record().Score = UserQuaroManager::kLuckyDrawStep;
  EXPECT_FALSE(hud.RefreshLuckyDrawRedPoint(false));
  EXPECT_TRUE(hud.LuckyDrawRedPoint->activeSelf());
  EXPECT_FALSE(w.ui().IsOpen("LuckyDrawQuaroPanel"));
  // Not over the level-up screen.
  w.ui().ShowPanel<PassLevelSuccessQuaroPanel>();
  // The score is still high enough here; the open level-up screen alone blocks the draw. Once that
  // is hidden, the same call succeeds.
  EXPECT_FALSE(hud.RefreshLuckyDrawRedPoint(true));
  EXPECT_FALSE(w.ui().IsOpen("LuckyDrawQuaroPanel"));
  w.ui().HidePanel<PassLevelSuccessQuaroPanel>();
  EXPECT_TRUE(hud.RefreshLuckyDrawRedPoint(true));
  BasePanel* draw = w.ui().GetPanel("LuckyDrawQuaroPanel");
  ASSERT_NE(draw, nullptr);
  EXPECT_TRUE(draw->ObjAs<bool>(false));  // opened by itself
}

TEST(MainQuaroPanel, TheLuckyBoxWaitsCrossesAndComesBackAfterTheServersInterval) {
  ScreensWorld w;
  // Set before the HUD opens, so the interval is there from the start. It gives this timeline:
  // wait until 5 s, cross until 25 s, pause 10 s, wait 5 s, and set off again at 40 s.
  w.record().ConfigQuaroS2CData.emplace().LBShowInterval = 10;
  MainQuaroPanel& hud = w.OpenHud();
  runtime::Transform& lane = hud.LuckyBoxBtn->transform().parent()->gameObject().transform();
  // Two nodes share the motion: the lane travels along x while the box inside it bobs along y, so
  // each can be checked alone.
  runtime::Transform& box = hud.LuckyBoxBtn->transform();
  EXPECT_FLOAT_EQ(lane.localPosition().x, -900.0f);
  w.Seconds(5.0f);
  EXPECT_NEAR(lane.localPosition().x, -900.0f, 1.0f);  // waits 5 s
  w.Seconds(10.0f);
  EXPECT_NEAR(lane.localPosition().x, 0.0f, 5.0f);      // half way after 10 s of crossing
  EXPECT_LT(box.localPosition().y, 0.0f);               // bobbing
  // The clock now reads 25.2 s, just after the 20 s crossing has ended.
  w.Seconds(10.2f);
  EXPECT_FLOAT_EQ(lane.localPosition().x, -900.0f);     // across, and back to the start
  EXPECT_FLOAT_EQ(box.localPosition().y, 0.0f);
  w.Seconds(14.5f);                                     // the interval and the 5 s wait
  EXPECT_NEAR(lane.localPosition().x, -900.0f, 1.0f);
  w.Seconds(1.0f);
  // At 40.7 s the second crossing is 0.7 s old. Half the way, 900 units, takes 10 s, so it has
  // moved about 63 units, past the 50 asked for here.
  EXPECT_GT(lane.localPosition().x, -900.0f + 50.0f);
  // A tap opens the lucky box screen and restarts the wait.
  hud.LuckyBoxCall();
  EXPECT_TRUE(w.ui().IsOpen("LuckyBoxQuaroPanel"));
  EXPECT_FLOAT_EQ(lane.localPosition().x, -900.0f);
  // Two seconds is well inside the 5 s wait, so the lane must not have moved yet.
  w.Seconds(2.0f);
  EXPECT_FLOAT_EQ(lane.localPosition().x, -900.0f);
}

// The copies a gain makes of a node, by the node's name + "Gain", under `parent`.
std::vector<runtime::GameObject*> GainCopies(runtime::Transform& parent, const std::string& name) {
  std::vector<runtime::GameObject*> found;
  // Looks at direct children only, and skips copies that are already due for destruction, so a
  // finished gain doesn't count as a live one.
  for (runtime::Transform* t : parent.Children())
    if (t->gameObject().name() == name + "Gain" && !t->gameObject().IsDestroyPending()) found.push_back(&t->gameObject());
  return found;
}

TEST(MainQuaroPanel, AGainPulsesTheIconThenItsCopiesRiseTo80AndFadeToClearWhiteIn2s) {
  ScreensWorld w("en", "US");
  MainQuaroPanel& hud = w.OpenHud();
  w.record().Gold.cents = 350;
  // The record already holds the new balance. The 125 is only the gain, in cents, and shows up as
  // +$1.25 on the copy, while the main text goes straight to $3.50.
  hud.RefreshGold(true, 125);
  EXPECT_EQ(hud.GoldText->text, "$3.50");
  runtime::Transform& pulse = *hud.GoldImage->transform().parent();
  runtime::Transform& textParent = *hud.GoldText->transform().parent();
  const glm::vec3 iconAt = hud.GoldImage->transform().localPosition();
  const glm::vec3 textAt = hud.GoldText->transform().localPosition();
  // These helpers search again on each call, because the copies come and go. They give null unless
  // there is exactly one copy, so a doubled copy fails the null checks as well.
  auto icon = [&] { auto v = GainCopies(pulse, "GoldImage"); return v.size() == 1 ? v[0] : nullptr; };
  auto plus = [&] { auto v = GainCopies(textParent, "GoldText"); return v.size() == 1 ? v[0] : nullptr; };

  w.Seconds(0.56f);
  EXPECT_EQ(plus(), nullptr) << "nothing before the pulse starts at 0.6 s";
  EXPECT_EQ(pulse.localScale(), glm::vec3(1.0f));
  w.Seconds(0.06f);  // 0.62 s
  ASSERT_NE(plus(), nullptr);
  ASSERT_NE(icon(), nullptr);
  EXPECT_EQ(plus()->GetComponent<runtime::Text>()->text, "+$1.25");
  EXPECT_EQ(plus()->GetComponent<runtime::Text>()->fontSize, hud.GoldText->fontSize) << "a copy of the balance";
  EXPECT_FLOAT_EQ(icon()->transform().localPosition().x, iconAt.x + 30.0f);
  EXPECT_FLOAT_EQ(icon()->transform().localPosition().z, 0.0f);
  EXPECT_FLOAT_EQ(plus()->transform().localPosition().x, textAt.x);
  EXPECT_EQ(icon()->transform().localScale(), hud.GoldImage->transform().localScale());
  EXPECT_LT(pulse.localScale().x, 1.0f);

  // Half way (1.6 s): half way up, linearly; the fade, in-cubic, has taken an eighth.
  float least = 1.0f;
  // Samples the scale on each frame to catch the lowest point of the pulse, which a single check
  // at the end would miss. The 49 frames take the clock from 0.62 s to 1.6 s.
  for (int i = 0; i < 49; ++i) {
    w.Frames(1);
    least = std::min(least, pulse.localScale().x);
  }
  EXPECT_NEAR(least, 0.8f, 0.01f) << "the pulse reaches 0.8";
  EXPECT_EQ(pulse.localScale(), glm::vec3(1.0f)) << "12 steps of 0.06 s after 0.6 s: back to 1 at 1.32 s";
  for (runtime::GameObject* copy : {icon(), plus()}) {
    // The rise starts at 0.6 s and lasts 2 s, so 1.6 s is its middle: half of 80 is 40. The fade
    // goes with the cube of the progress, 0.5 cubed being 0.125, which leaves an alpha of 0.875.
    EXPECT_NEAR(copy->transform().localPosition().y, 40.0f, 1.5f) << copy->name();
    const glm::vec4 c = copy->GetComponent<runtime::Graphic>()->color;
    EXPECT_NEAR(c.a, 1.0f - 0.125f, 0.03f) << copy->name();
  }
  // Just before the end (2.58 s): all but at 80 and all but clear; then both are gone.
  w.Seconds(0.98f);
  ASSERT_NE(plus(), nullptr);
  for (runtime::GameObject* copy : {icon(), plus()}) {
    // Taking 1.96 s of the 2 s as run, the height is 80 times 0.98, or 78.4. The alpha is 1 minus
    // 0.98 cubed, about 0.06, so it falls under the 0.1 limit below.
    EXPECT_NEAR(copy->transform().localPosition().y, 80.0f * 1.96f / 2.0f, 1.5f) << copy->name();
    const glm::vec4 c = copy->GetComponent<runtime::Graphic>()->color;
    EXPECT_LT(c.a, 0.1f) << copy->name();
    EXPECT_GT(c.r, 0.9f);
    EXPECT_GT(c.b, 0.9f) << "towards white";
  }
  // The clock reaches 2.64 s, past the end of the rise at 2.6 s, so the copies must be gone.
  w.Seconds(0.06f);
  EXPECT_TRUE(GainCopies(pulse, "GoldImage").empty());
  EXPECT_TRUE(GainCopies(textParent, "GoldText").empty());
  EXPECT_EQ(hud.GoldText->text, "$3.50") << "the balance itself never moved";
  EXPECT_EQ(hud.GoldText->transform().localPosition(), textAt);
}

TEST(MainQuaroPanel, EachGainRisesOnItsOwnAndStaysOnTheScreenToTheTop) {
  ScreensWorld w("en", "US");
  MainQuaroPanel& hud = w.OpenHud();
  runtime::Transform& coinRow = *hud.CoinText->transform().parent();
  runtime::Transform& coinPulse = *hud.CoinImage->transform().parent();
  w.record().Coin = 62;
  hud.RefreshCoin(true, 12);
  // The second gain comes 0.1 s after the first, so their copies start at 0.6 s and 0.7 s and
  // overlap for most of their rise.
  w.Seconds(0.1f);
  w.record().Coin = 86;
  hud.RefreshCoin(true, 24);
  hud.RefreshGold(true, 50);
  EXPECT_EQ(hud.CoinText->text, "86");
  // At 0.75 s both coin pulses have begun, so two text copies and two icon copies must exist side
  // by side.
  w.Seconds(0.65f);
  auto texts = [&] {
    std::vector<std::string> out;
    for (runtime::GameObject* g : GainCopies(coinRow, "CoinText")) out.push_back(g->GetComponent<runtime::Text>()->text);
    return out;
  };
  EXPECT_EQ(texts(), (std::vector<std::string>{"+12", "+24"})) << "a second gain does not cut the first short";
  EXPECT_EQ(GainCopies(coinPulse, "CoinImage").size(), 2u);

  // Near the top of the rise every copy is wholly on the screen: the HUD's top bar sits low enough.
  w.Seconds(1.8f);  // the first coin gain at 2.55 s, 0.05 s before its end
  const float screenTop = static_cast<float>(runtime::Screen::height());
  const auto top = [](const runtime::GameObject& g) {
    auto* rect = g.GetComponent<runtime::RectTransform>();
    const auto corners = rect->GetWorldCorners();
    const auto* camera = runtime::EventCameraOf(*rect);
    // Corner 1 is an upper corner and corner 0 a lower one, both taken through the canvas's own
    // camera to get pixels comparable with the screen height.
    const float y = runtime::RectTransformUtility::WorldToScreenPoint(camera, corners[1]).y;
    const float bottom = runtime::RectTransformUtility::WorldToScreenPoint(camera, corners[0]).y;
    const auto* label = g.GetComponent<runtime::Text>();
    // An icon has no text component, so the top of its box is what counts.
    if (!label) return y;
    // The text's line, not its box: the line is the font size high, in the middle of the box.
    const float pixelsPerUnit = (y - bottom) / rect->rect().height;
    // Half the spare height lies above the line. With a box 100 high and a font size of 40, the
    // line's top is 30 units below the box's top, which is then scaled to pixels.
    return y - (rect->rect().height - static_cast<float>(label->fontSize)) * 0.5f * pixelsPerUnit;
  };
  std::vector<runtime::GameObject*> copies = GainCopies(coinRow, "CoinText");
  for (runtime::GameObject* g : GainCopies(coinPulse, "CoinImage")) copies.push_back(g);
  for (runtime::GameObject* g : GainCopies(hud.GoldText->transform().parent()->transform(), "GoldText")) copies.push_back(g);
  for (runtime::GameObject* g : GainCopies(*hud.GoldImage->transform().parent(), "GoldImage")) copies.push_back(g);
  // Two coin gains and one gold gain give a text copy and an icon copy each, so six in all. A
  // missing copy would otherwise escape the loop below unnoticed.
  ASSERT_EQ(copies.size(), 6u);
  for (runtime::GameObject* g : copies) {
    // At 2.55 s the first gain has risen 78 units and the later ones 74, so each is above 70 and
    // close to its highest point.
    EXPECT_GT(g->transform().localPosition().y, 70.0f) << g->name();
    EXPECT_LE(top(*g), screenTop) << g->name() << " rises off the top of the screen";
  }
  w.Seconds(0.1f);  // 2.65 s: the first one is done, the second has 0.05 s to go
  EXPECT_EQ(texts(), std::vector<std::string>{"+24"});
  w.Seconds(0.2f);
  EXPECT_TRUE(texts().empty());
  // Two overlapping pulses acted on the same node, and it must still end at exactly full size.
  EXPECT_EQ(coinPulse.localScale(), glm::vec3(1.0f));
}

}  // namespace
