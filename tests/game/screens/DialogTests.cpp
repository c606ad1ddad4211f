/*
 * Opens the game's dialogs in a simulated world and checks what they show, what they change in the
 * player record and what they send out. A test builds a ScreensWorld, sets the record or scripts
 * server answers first, then opens a screen through the UI manager and presses its buttons or
 * calls its handlers. Time moves only through Seconds and Frames, so waits are part of the steps:
 * about 0.3 s before a press for the click block, and about 0.5 s after it for the closing
 * animation. The message box and the loading screen are not opened with ShowPanel but reached
 * through handles the UI manager holds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/board/QuaroGameLogicManager.h"
#include "game/platform/AudioQuaroManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/net/AccountChain.h"
#include "game/net/S2CRecords.h"
#include "game/screens/LevelResultScreens.h"
#include "game/screens/MainQuaroPanel.h"
#include "game/screens/PermanentScreens.h"
#include "game/screens/SettingsScreens.h"
#include "game/tables/TableQuaroManager.h"
#include "game/ui/UIQuaroManager.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/Core.h"
#include "runtime/input/Input.h"
#include "runtime/render/Sprite.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "tests/game/screens/ScreensWorld.h"

namespace {
using screenstest::ScreensWorld;

// A button without an image or sprite gives an empty path, so a test that looks for a picture name
// fails on its expectation instead of reading through a null pointer.
std::string SpriteOf(const runtime::Button* button) {
  const auto* image = button->gameObject().GetComponent<runtime::Image>();
  return image && image->sprite() ? image->sprite()->path() : "";
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The level is set before the panel opens, because the label is read right after opening. The
// switches are called as methods, not pressed, so no wait for the click block is needed.
TEST(SettingQuaroPanel, OneSwitchDrivesEffectsAndMusicTheOtherVibration) {
  ScreensWorld w;
  w.record().Level = 7;
  auto* settings = w.ui().ShowPanel<SettingQuaroPanel>();
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->Id->text, "Player");
  EXPECT_EQ(settings->Level->text, "LV.7");
  EXPECT_TRUE(Contains(SpriteOf(settings->AudioSwitchBtn.Get()), "SettingPanel/open"));
  ASSERT_TRUE(AudioQuaroManager::Instance().bgmAudio);
  EXPECT_TRUE(AudioQuaroManager::Instance().bgmAudio->isPlaying());

  settings->AudioSwitchCall();
  EXPECT_FALSE(w.record().IsOnAudio);
  EXPECT_FALSE(w.record().IsOnBGM);
  EXPECT_FALSE(AudioQuaroManager::Instance().bgmAudio->isPlaying());
  EXPECT_FALSE(settings->AudioOpenIcon->activeSelf());
  EXPECT_TRUE(Contains(SpriteOf(settings->AudioSwitchBtn.Get()), "SettingPanel/close"));
  // The effect is requested while the switch is off, and the count of 0 shows that it was dropped
  // and not merely turned down.
  AudioQuaroManager::Instance().PlayAudio("Click_Button");
  EXPECT_EQ(w.SoundsPlayed("Click_Button"), 0);  // effects are silent too

  settings->AudioSwitchCall();
  EXPECT_TRUE(w.record().IsOnAudio && w.record().IsOnBGM);
  EXPECT_TRUE(AudioQuaroManager::Instance().bgmAudio->isPlaying());
  EXPECT_TRUE(settings->AudioOpenIcon->activeSelf());

  settings->VibrateSwitchCall();
  EXPECT_FALSE(w.record().IsVibrate);
  EXPECT_FALSE(settings->VibrateOpenIcon->activeSelf());
  EXPECT_TRUE(Contains(SpriteOf(settings->VibrateSwitchBtn.Get()), "SettingPanel/close"));
  EXPECT_TRUE(w.record().IsOnAudio);  // one switch does not move the other

  // The replay screen opens over the settings, which stay.
  settings->ReplayCall();
  EXPECT_TRUE(w.ui().IsOpenUIPanel<ReplayQuaroPanel>());
  EXPECT_TRUE(w.ui().IsOpenUIPanel<SettingQuaroPanel>());
}

// The cases fit the rule that the number of stars must reach B2. Index 3 is the fourth star and
// passes with B2 = 4, while index 2 is the third and does not. With B2 = 0 even no star at all
// (index -1, so 0 stars) leads to the review.
TEST(AppraiseQuaroPanel, OnlyAHighEnoughRatingLeadsToTheStore) {
  struct Case {
    int b2;
    int star;  // 0-based, -1: none
    bool review;
  };
  for (const Case& c : std::vector<Case>{{4, 3, true}, {4, 4, true}, {4, 2, false}, {4, -1, false}, {0, -1, true}}) {
    ScreensWorld w;
    // A new record holds no config, so emplace creates one. It is done before the panel opens.
    w.record().ConfigQuaroS2CData.emplace().B2 = c.b2;
    auto* rating = w.ui().ShowPanel<AppraiseQuaroPanel>();
    ASSERT_NE(rating, nullptr);
    ASSERT_EQ(rating->StarsBtn.size(), 5u);
    EXPECT_EQ(rating->StarCount(), -1);  // every opening starts with none
    // The grey picture only marks that nothing is chosen yet. The button still reacts, as the
    // cases with star -1 press it in this state.
    EXPECT_TRUE(Contains(SpriteOf(rating->SureBtn.Get()), "btn_hui"));
    if (c.star >= 0) rating->StarsBtn[c.star]->Press();
    EXPECT_EQ(rating->StarCount(), c.star);
    for (int i = 0; i < 5; ++i)
      EXPECT_TRUE(Contains(SpriteOf(rating->StarsBtn[i].Get()), i <= c.star ? "/star" : "/starBg")) << i;
    if (c.star >= 0) EXPECT_FALSE(Contains(SpriteOf(rating->SureBtn.Get()), "btn_hui"));
    w.Seconds(0.3f);  // past the click block
    rating->SureBtn->Press();
    EXPECT_EQ(w.NativeCalls("onAppReviewZVM"), c.review ? 1 : 0) << "B2 " << c.b2 << " star " << c.star;
    w.Seconds(0.5f);
    // The screen closes whether or not the review was asked for.
    EXPECT_FALSE(w.ui().IsOpenUIPanel<AppraiseQuaroPanel>());
  }
}

// The server's answer is scripted before the guide opens, so the request sent by the press finds
// it. The press does three things: it allows play, moves GuideIndex from 0 to 1 and asks for the
// reward.
TEST(GuideQuaroPanel, TheFirstStartLetsPlayBeginAndAsksForTheNewPlayerRewardOnce) {
  ScreensWorld w;
  w.http().AnswerUrl("/pop/newer/draw", runtime::ScriptedHttpTransport::Ok(
                                            R"({"resCode":"SUC-ERR","resData":{"amount":"1.50","balance":"1.50"}})"));
  w.record().GuideIndex = 0;
  auto* guide = w.ui().ShowPanel<GuideQuaroPanel>();
  ASSERT_NE(guide, nullptr);
  w.Seconds(0.3f);
  EXPECT_FALSE(GameLogic::QuaroGameLogicManager::Instance().CanPlay);
  guide->Start->Press();
  EXPECT_TRUE(GameLogic::QuaroGameLogicManager::Instance().CanPlay);
  EXPECT_EQ(w.record().GuideIndex, 1);
  w.Seconds(0.5f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<GuideQuaroPanel>());
  int requests = 0;
  // Adding the bool counts the matching addresses, so requests to other addresses do not disturb
  // the result.
  for (const auto& r : w.http().Requests()) requests += Contains(r.url, "/pop/newer/draw");
  EXPECT_EQ(requests, 1);
  // The server's answer opens the new player's gift with that answer.
  BasePanel* gift = w.ui().GetPanel("NewPeoplePopupQuaroPanel");
  ASSERT_NE(gift, nullptr);
  // ObjAs returns its argument when the panel was not opened with this type. A result other than
  // null therefore shows that the parsed answer was handed over.
  EXPECT_NE(gift->ObjAs<std::shared_ptr<NewPeopleRewardGetS2C>>(nullptr), nullptr);
}

// With GuideIndex at 2 the click still allows play, but it neither moves the index nor closes the
// screen nor asks for a reward.
TEST(GuideQuaroPanel, ALaterGuideStaysOpenAndSendsNothing) {
  ScreensWorld w;
  w.record().GuideIndex = 2;
  auto* guide = w.ui().ShowPanel<GuideQuaroPanel>();
  guide->ClickCall();
  w.Seconds(0.5f);
  EXPECT_TRUE(GameLogic::QuaroGameLogicManager::Instance().CanPlay);
  EXPECT_EQ(w.record().GuideIndex, 2);
  EXPECT_TRUE(w.ui().IsOpenUIPanel<GuideQuaroPanel>());
  EXPECT_TRUE(w.http().Requests().empty());
}

// There is one box for all messages, so a second ShowMessage before the OK overwrites the first,
// and the callback of the first is dropped without running.
TEST(MessageQuaroPanel, ASecondMessageReplacesTheTextAndTheCallback) {
  ScreensWorld w;
  auto* box = dynamic_cast<MessageQuaroPanel*>(w.ui().MessageQuaroPanel.Get());
  ASSERT_NE(box, nullptr);
  std::vector<int> ran;
  box->ShowMessage(81, [&] { ran.push_back(1); }, "first");
  box->ShowMessage(2, [&] { ran.push_back(2); }, "second");
  EXPECT_TRUE(box->gameObject().activeSelf());
  // The text belongs to message id 2. The third argument, "second", does not appear in it.
  EXPECT_EQ(box->Tip->text, "Withdrawal failed. Please try again later.");
  box->Ok->Press();
  EXPECT_FALSE(box->gameObject().activeSelf());
  // Only the second callback ran, and the box was hidden by the same press.
  EXPECT_EQ(ran, std::vector<int>{2});
  // The callback stays until the next message.
  box->OkCallback();
  EXPECT_EQ(ran, (std::vector<int>{2, 2}));
}

// The wait before OK works grows with each quick return of the same message: none, then 2, 4, 8
// and 16 s, then 30 s, since doubling to 32 would pass the limit. It keeps a failing request from
// being repeated as fast as the player can tap.
TEST(MessageQuaroPanel, AMessageBackSoonAfterItsOkWaitsLongerEachTime_AndACalmSpellStartsAfresh) {
  ScreensWorld w;
  auto* box = dynamic_cast<MessageQuaroPanel*>(w.ui().MessageQuaroPanel.Get());
  ASSERT_NE(box, nullptr);
  runtime::Text* caption = box->Ok->gameObject().GetComponentInChildren<runtime::Text>(true);
  ASSERT_NE(caption, nullptr);
  int ran = 0;
  // The first message can be answered at once.
  box->ShowMessage(81, [&] { ++ran; }, "#1");
  // One frame lets the box update its button before the state is read.
  w.Frames(1);
  EXPECT_TRUE(box->Ok->IsInteractable());
  box->Ok->Press();
  EXPECT_EQ(ran, 1);

  // Back again a moment later: the OK is greyed and counts down; pressing it does nothing.
  w.Seconds(0.5f);
  box->ShowMessage(81, [&] { ++ran; }, "#1");
  w.Frames(1);
  EXPECT_FALSE(box->Ok->IsInteractable());
  EXPECT_EQ(caption->text, "OK (2)");
  box->Ok->Press();
  // The handler itself refuses during the wait, so going around the greyed button does not run the
  // callback either.
  box->OkCallback();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(box->gameObject().activeSelf());
  w.Seconds(1.2f);
  // After 1.2 of the 2 s about 0.8 s are left, and the caption rounds up to 1.
  EXPECT_EQ(caption->text, "OK (1)");
  w.Seconds(0.9f);
  // 1.2 + 0.9 = 2.1 s, just past the wait.
  EXPECT_TRUE(box->Ok->IsInteractable());
  EXPECT_EQ(caption->text, "OK");
  box->Ok->Press();
  EXPECT_EQ(ran, 2);
  EXPECT_FALSE(box->gameObject().activeSelf());

  // Each further return waits twice as long, up to half a minute.
  for (float wait : {4.0f, 8.0f, 16.0f, 30.0f, 30.0f}) {
    SCOPED_TRACE(wait);
    box->ShowMessage(81, [&] { ++ran; }, "#1");
    // Checked from both sides: 0.3 s before the end the button is still grey, and 0.4 s later, 0.1
    // s past the end, it works.
    w.Seconds(wait - 0.3f);
    EXPECT_FALSE(box->Ok->IsInteractable());
    w.Seconds(0.4f);
    EXPECT_TRUE(box->Ok->IsInteractable());
    box->Ok->Press();
  }
  // One run from the first message, one from the second and five from the loop.
  EXPECT_EQ(ran, 7);

  // A minute without the message: the next one is answered at once again.
  w.Seconds(61.0f);
  box->ShowMessage(81, [&] { ++ran; }, "#1");
  w.Frames(1);
  // The last wait was 30 s, so being able to press at once shows that the calm minute cleared the
  // count.
  EXPECT_TRUE(box->Ok->IsInteractable());
  EXPECT_EQ(caption->text, "OK");
}

// No answer is scripted at first, so each registration fails and the box returns. The loop presses
// OK on the first frame that allows it, which is the most a player can do.
TEST(MessageQuaroPanel, APlayerWhoPressesOkWheneverItLetsThemAsksTheServerSeldomUntilItAnswers) {
  ScreensWorld w;
  auto* box = dynamic_cast<MessageQuaroPanel*>(w.ui().MessageQuaroPanel.Get());
  ASSERT_NE(box, nullptr);
  // Counts over the whole list of requests so far, including the first attempts made before any
  // press.
  const auto registrations = [&] {
    int n = 0;
    for (const auto& r : w.http().Requests()) n += Contains(r.url, "/pop/base/logon");
    return n;
  };
  // No server: every registration fails and the chain asks the player to retry.
  bool ready = false;
  // ready takes the result the chain reports, so it stays false until a registration gets through.
  AccountChain::Register([&](bool ok) { ready = ok; }, true);
  int presses = 0;
  // 50 frames make one second, so this runs 6000 frames.
  for (int frame = 0; frame < 50 * 120; ++frame) {  // two minutes
    w.Frames(1);
    if (box->gameObject().activeInHierarchy() && box->Ok->IsInteractable()) {
      box->Ok->Press();
      ++presses;
    }
  }
  // Pressed at 0, 2, 6, 14, 30, 60 and 90 s or so, each retry of three attempts.
  EXPECT_GE(presses, 5);
  // The range leaves room for the time the failing attempts take, which shifts the moments at
  // which the box returns.
  EXPECT_LE(presses, 9);
  // The first Register makes three attempts and each press three more, so 7 presses give 3 * 8 =
  // 24 requests. The equality also needs the last retry to have finished within the two minutes.
  EXPECT_EQ(registrations(), 3 * (presses + 1));
  EXPECT_FALSE(ready);

  // The server comes back: the next OK gets the account through and the box stays away.
  w.http().AnswerUrl("/pop/base/logon", runtime::ScriptedHttpTransport::Ok(R"({"resCode":"SUC-ERR","resData":{"userUuid":"0f8e3c1a-7b2d-4e6f-9a1b-2c3d4e5f6a7b"}})"));
  // The calls that follow the logon get answers too, so the chain can run on to its end.
  w.http().AnswerUrl("/pop/app/initData", runtime::ScriptedHttpTransport::Ok(R"({"resCode":"SUC-ERR","resData":"0"})"));
  w.http().AnswerUrl("/pop/app/cfg/v1", runtime::ScriptedHttpTransport::Ok(R"({"resCode":"SUC-ERR","resData":{}})"));
  // Up to 40 s, longer than the 30 s limit of the wait, so a greyed OK has time to come back. The
  // loop ends as soon as the chain reports success.
  for (int frame = 0; frame < 50 * 40 && !ready; ++frame) {
    w.Frames(1);
    if (box->gameObject().activeInHierarchy() && box->Ok->IsInteractable()) box->Ok->Press();
  }
  EXPECT_TRUE(ready);
  EXPECT_FALSE(box->gameObject().activeInHierarchy());
}

// The bar rises by about 1 per second and stops at 0.9, leaving the last part for the moment when
// loading is really over. Brazilian Portuguese is chosen to check the decimal comma.
TEST(LoadingPanel, TheBarCreepsToNinetyAndShowsAHundredWhileItHides) {
  ScreensWorld w("pt", "BR");
  auto* loading = dynamic_cast<LoadingPanel*>(w.ui().LoadingPanel.Get());
  ASSERT_NE(loading, nullptr);
  w.ui().SetLoadingPanel(true);
  EXPECT_TRUE(loading->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(loading->Slider->value(), 0.0f);
  w.Seconds(0.5f);
  // The tolerance of 0.03 covers a frame more or less, as one frame of 0.02 s moves the bar by
  // 0.02.
  EXPECT_NEAR(loading->Slider->value(), 0.5f, 0.03f);
  EXPECT_TRUE(Contains(loading->JinDu->text, ",")) << loading->JinDu->text;  // the player's decimals
  w.Seconds(1.0f);
  // After 1.5 s in total the bar would be past 1 without the stop.
  EXPECT_FLOAT_EQ(loading->Slider->value(), 0.9f);
  EXPECT_EQ(loading->JinDu->text, "90,00%");
  w.ui().SetLoadingPanel(false);
  // Hiding fills the bar at once, but the screen stays a little longer so that the full bar can be
  // seen: still there after 0.1 s, gone after 0.25 s.
  EXPECT_FLOAT_EQ(loading->Slider->value(), 1.0f);
  EXPECT_EQ(loading->JinDu->text, "100,00%");
  w.Seconds(0.1f);
  EXPECT_TRUE(loading->gameObject().activeSelf());
  w.Seconds(0.15f);
  EXPECT_FALSE(loading->gameObject().activeSelf());
  // Shown again it starts from empty.
  w.ui().SetLoadingPanel(true);
  EXPECT_FLOAT_EQ(loading->Slider->value(), 0.0f);
  EXPECT_TRUE(loading->gameObject().activeSelf());
}

// The caption is read again while the screen is up. Changing the language therefore shows on the
// next frame, without opening the screen again.
TEST(LoadingPanel, ItsWordsFollowTheTablesOnceTheyAreThere) {
  ScreensWorld w("ja", "JP");
  auto* loading = dynamic_cast<LoadingPanel*>(w.ui().LoadingPanel.Get());
  runtime::Text* caption = ScreensWorld::Node(loading->gameObject(), "Caption").GetComponent<runtime::Text>();
  w.ui().SetLoadingPanel(true);
  w.Frames(2);
  EXPECT_EQ(caption->text, "読み込み中…");
  UserQuaroManager::Instance().Language = "es";
  w.Frames(1);
  EXPECT_EQ(caption->text, "Cargando...");
}

struct Unlock {
  int level;
  // False means the unlock is a scene.
  bool car;
};

// The level-up bar against a table of unlocks.
struct LevelUp : ScreensWorld {
  // The base class is built first, so the table already exists here and only its list is replaced.
  // Entries are numbered from 1 in the order given.
  explicit LevelUp(std::vector<Unlock> unlocks) {
    auto& list = TableQuaroManager::Instance().UnlockTable->list;
    list.clear();
    int id = 1;
    for (const Unlock& u : unlocks) {
      UnlockInfo info;
      info.id = id;
      info.level = u.level;
      info.type = u.car ? "car" : "scene";
      // id is raised only after both fields have taken it, so they are equal: the second entry has
      // id 2 and unlocks skin 2.
      info.unlock_id = id++;
      info.name_id = 201;
      list.push_back(info);
    }
  }
};

// The bar runs from the previous level to the one just reached, as shares of a target. Level 10
// aims at 20, so 9/20 = 0.45 to 10/20 = 0.5. Level 12 lies in the stretch from 10 to 20, so 1/10
// to 2/10. Level 30 has no unlock ahead and runs from 20/45 to 30/45.
TEST(PassLevelSuccessQuaroPanel, TheBarRunsTowardsTheNextUnlock) {
  struct Case {
    int level;
    float from, to;
    // True only where the level reached is itself an unlock level, here 10. It decides which of
    // Go1 and Go2 is shown.
    bool unlockLayout;
    bool current, next;  // targets shown
  };
  for (const Case& c : std::vector<Case>{
           {10, 0.45f, 0.5f, true, true, true},        // c = 10, n = 20, b = min(9, 0) = 0
           {4, 0.3f, 0.4f, false, true, true},         // c = 5, n = 10, b = min(3, 0) = 0
           {12, 0.1f, 0.2f, false, false, true},       // the last unlock, from the one before it
           {30, 20.0f / 45.0f, 2.0f / 3.0f, false, false, false}}) {  // above every unlock
    LevelUp w({{5, true}, {10, true}, {20, false}});
    w.record().Level = c.level;
    auto* panel = w.ui().ShowPanel<PassLevelSuccessQuaroPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_NEAR(panel->BarFrom(), c.from, 1e-4f) << c.level;
    EXPECT_NEAR(panel->BarTo(), c.to, 1e-4f) << c.level;
    // Long enough for the bar to finish, so the slider must stand at the end value.
    w.Seconds(1.1f);
    EXPECT_NEAR(panel->LevelJinDu->value(), c.to, 1e-4f);
    // The marker follows the bar over 718 units starting at -338, so at 0.5 it stands at 359 - 338
    // = 21.
    EXPECT_NEAR(panel->CurrentPos->transform().localPosition().x, c.to * 718 - 338, 0.01f);
    EXPECT_EQ(panel->CurrentTarget->activeSelf(), c.current) << c.level;
    EXPECT_EQ(panel->NextTarget->activeSelf(), c.next) << c.level;
    EXPECT_EQ(panel->Go2->activeSelf(), c.unlockLayout) << c.level;
    EXPECT_EQ(panel->Go1->activeSelf(), !c.unlockLayout) << c.level;
    EXPECT_EQ(panel->Level->text, "You reached level " + std::to_string(c.level) + "!");
  }
}

// Level 10 matches the second entry, a scene with unlock id 2, which is why the icon is expected
// to be scene_2.
TEST(PassLevelSuccessQuaroPanel, AnUnlockShowsItsSkinAndLeadsToTheSkinScreen) {
  LevelUp w({{5, true}, {10, false}, {20, true}});
  w.record().Level = 10;
  auto* panel = w.ui().ShowPanel<PassLevelSuccessQuaroPanel>();
  EXPECT_EQ(w.SoundsPlayed("LevelUp"), 1);
  EXPECT_EQ(panel->UnlockTitle->text, "New scene unlocked!");
  EXPECT_EQ(panel->Name->text, "Classic");
  EXPECT_TRUE(panel->UnlockBtn->gameObject().activeSelf());
  ASSERT_TRUE(panel->Icon->sprite());
  EXPECT_TRUE(Contains(panel->Icon->sprite()->path(), "Scenes/scene_2"));
  // The title, the bar's group and the continue button moved into the unlock layout's anchors.
  runtime::Transform& go2 = panel->Go2->transform();
  EXPECT_EQ(panel->Title->transform().parent(), go2.Find("TitlePos"));
  EXPECT_EQ(panel->ContinueBtn->transform().parent(), go2.Find("ContinuePos"));
  // The slider sits three levels below the anchor, because its whole group was moved and not the
  // slider alone.
  EXPECT_EQ(panel->LevelJinDu->transform().parent()->parent()->parent(), go2.Find("JinDuGoPos"));
  // A local position of zero puts the button exactly on its anchor. Keeping the old offset would
  // shift it.
  EXPECT_EQ(panel->ContinueBtn->transform().localPosition(), glm::vec3(0.0f));
  // The badge rocks until the screen closes.
  w.Seconds(0.25f);
  // Euler angles may read from 0 to 360, so a tilt to the other side of 350 is turned into -10
  // before its size is taken.
  const float angle = panel->UnlockNew->transform().localEulerAngles().z;
  EXPECT_GT(std::abs(angle > 180 ? angle - 360 : angle), 0.0f);
  w.Seconds(0.3f);
  panel->UnlockBtn->Press();
  // The skin screen on the scene tab.
  BasePanel* skins = w.ui().GetPanel("SkinPanel");
  ASSERT_NE(skins, nullptr);
  // The fallback passed to ObjAs is true, so false can only come from the argument the panel was
  // opened with: the scene tab, not the car tab.
  EXPECT_FALSE(skins->ObjAs<bool>(true));
  w.Seconds(0.5f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<PassLevelSuccessQuaroPanel>());
}

// The starting value of 1024 differs from the reset value, so a 128 seen later must come from the
// reset.
TEST(PassLevelFailQuaroPanel, ContinueResetsTheRecordBeforeTheBoardIsCleared) {
  ScreensWorld w("en", "US");
  w.record().Gold.cents = 725;
  w.record().Level = 6;
  w.record().CarMaxNumber = 1024;
  auto* fail = w.ui().ShowPanel<PassLevelFailQuaroPanel>();
  ASSERT_NE(fail, nullptr);
  EXPECT_EQ(w.SoundsPlayed("Challenge_Failed"), 1);
  EXPECT_EQ(fail->GoldCount->text, "$7.25");
  EXPECT_EQ(fail->Level->text, "Player level 6");
  ASSERT_TRUE(fail->GoldImage->sprite());
  EXPECT_TRUE(Contains(fail->GoldImage->sprite()->path(), "gold_lock_us"));
  w.Seconds(0.3f);
  fail->ContinueBtn->Press();
  EXPECT_EQ(w.board().Count("BoardRefreshed"), 1);  // the board's continue ran once
  // Holds the value the record had when the board first drew on it. If the board were cleared
  // before the reset, it would be 1024 here.
  EXPECT_EQ(w.board().carMaxAtFirstHold, 128);
  EXPECT_EQ(w.record().CarMaxNumber, 128);
  w.Seconds(0.5f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<PassLevelFailQuaroPanel>());
}

TEST(PassLevelFailQuaroPanel, ACountryWithoutALockedPileKeepsTheAuthoredPicture) {
  ScreensWorld w("en", "AQ");
  // The capture starts before the panel opens, because the missing picture is reported during
  // opening.
  runtime::Log::Capture log;
  auto* fail = w.ui().ShowPanel<PassLevelFailQuaroPanel>();
  ASSERT_TRUE(fail->GoldImage->sprite());
  EXPECT_TRUE(Contains(fail->GoldImage->sprite()->path(), "gold_lock_us"));
  EXPECT_TRUE(log.Contains("gold_lock_aq"));
}

// A new world for each button, so one that failed to close the screen cannot affect the next.
TEST(ReplayQuaroPanel, EachButtonClosesIt) {
  for (const char* which : {"ContinueBtn", "ReplayBtn", "CloseBtn"}) {
    ScreensWorld w;
    auto* replay = w.ui().ShowPanel<ReplayQuaroPanel>();
    w.Seconds(0.3f);
    ScreensWorld::Node(replay->gameObject(), std::string("main/") + which).GetComponent<runtime::Button>()->Press();
    w.Seconds(0.5f);
    EXPECT_FALSE(w.ui().IsOpenUIPanel<ReplayQuaroPanel>()) << which;
  }
}

}  // namespace

namespace {

// Back returns true only when it closed something. Each refusal is checked together with the
// settings staying open, since a key that fell through to a lower screen would close them unseen.
TEST(UIQuaroManager, TheBackKeyClosesOnlyTheScreenOnTopAndNeverOneThatWaitsForAChoice) {
  ScreensWorld w;
  w.OpenHud();
  UIQuaroManager& ui = w.ui();
  EXPECT_FALSE(ui.Back());  // the HUD alone: nothing to close
  ui.ShowPanel<SettingQuaroPanel>();
  ui.ShowPanel<ReplayQuaroPanel>();
  // Escape as the window sends it: the replay question on top goes, the settings stay.
  runtime::Input::PushKey(runtime::Key::Escape);
  w.Seconds(0.6f);  // it shrinks away as after a tap on its close button
  EXPECT_FALSE(ui.IsOpenUIPanel<ReplayQuaroPanel>());
  EXPECT_TRUE(ui.IsOpenUIPanel<SettingQuaroPanel>());

  // A screen without a close button keeps the key, and the one under it stays too.
  ui.ShowPanel<PassLevelFailQuaroPanel>();
  EXPECT_FALSE(ui.Back());
  EXPECT_TRUE(ui.IsOpenUIPanel<PassLevelFailQuaroPanel>());
  EXPECT_TRUE(ui.IsOpenUIPanel<SettingQuaroPanel>());
  ui.HidePanel<PassLevelFailQuaroPanel>();
  w.Seconds(3.0f);  // its short input mask has gone too
  // A mask still up would make Back refuse as well, and the checks below could then pass for the
  // wrong reason.
  ASSERT_EQ(ui.MaskCount(), 0);

  // Nor while the message box or the input mask is up.
  auto* box = dynamic_cast<MessageQuaroPanel*>(ui.MessageQuaroPanel.Get());
  ASSERT_NE(box, nullptr);
  box->ShowMessage(2, [] {}, "");
  EXPECT_FALSE(ui.Back());
  box->Ok->Press();
  EXPECT_FALSE(box->gameObject().activeInHierarchy());
  // Set and removed by a matching pair of calls, so the mask does not outlast its own check.
  ui.SetMask(true, -1, "");
  EXPECT_FALSE(ui.Back());
  ui.SetMask(false, -1, "");
  EXPECT_TRUE(ui.IsOpenUIPanel<SettingQuaroPanel>());

  w.Seconds(3.0f);  // the message box's own short mask after OK
  ASSERT_EQ(ui.MaskCount(), 0);
  // With the box and the masks gone the same call works again, which shows that the refusals above
  // came from them and not from the settings screen.
  EXPECT_TRUE(ui.Back());
  w.Seconds(0.6f);
  EXPECT_FALSE(ui.IsOpenUIPanel<SettingQuaroPanel>());
}

}  // namespace
