// The lucky box and the daily coins: what they offer, the daily limit and the pause between two
// videos, and the payout when the video ends (whatever its outcome).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/base/TimeUtil.h"
#include "game/screens/CoinGiftPanels.h"
#include "game/ui/UIQuaroManager.h"
#include "runtime/core/GameObject.h"
#include "runtime/services/WallClock.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"
#include "tests/game/screens/RewardWorld.h"

using rewardtest::Press;
using rewardtest::RewardWorld;
using rewardtest::TestHud;
using Calls = std::vector<std::string>;

namespace {

// A fixed midday moment, so advancing the clock by some seconds stays well inside the same day.
runtime::CalendarTime Noon() {
  runtime::CalendarTime t;
  t.year = 2026;
  t.month = 12;
  t.day = 24;
  t.hour = 12;
  return t;
}

TEST(LuckyBoxQuaroPanel, PaysTheWholeBoxEveryTimeItsVideoEnds) {
  RewardWorld w;
  w.record().ConfigQuaroS2CData->LBCoin = 250;
  // A balance above zero shows that the payout is added and not assigned: 40 becomes 290 after the
  // first round and 540 after the second.
  w.record().Coin = 40;
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    // The call list is static and outlives a round, so it is emptied to compare this round's calls
    // alone.
    TestHud::calls.clear();
    auto* panel = w.ui().ShowPanel<LuckyBoxQuaroPanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Tip->text, "Open the lucky box to get 250 coins.");
    EXPECT_EQ(panel->Count->text, "x250");
    w.Seconds(0.3f);
    Press(w, panel->FreeGetBtn);
    // Round 1 expects 40 here and round 2 expects 290, the balance left by the first payout.
    EXPECT_EQ(w.record().Coin, 40 + 250 * (round - 1)) << "nothing before the video ends";
    w.EndAd(round == 2);  // a failed video pays too
    EXPECT_EQ(w.record().Coin, 40 + 250 * round) << "the box is paid in full, not reduced";
    EXPECT_EQ(TestHud::calls, (Calls{"coin tip 250"}));
    EXPECT_EQ(w.Flying("CoinImage"), 8);
    w.Seconds(1.8f);
    EXPECT_FALSE(w.ui().IsOpenUIPanel<LuckyBoxQuaroPanel>());
  }
  // The ad list is not cleared between rounds, so it holds one request from each.
  EXPECT_EQ(RewardWorld::ads(), (Calls{"video", "video"}));
}

TEST(LuckyBoxQuaroPanel, DecliningOnlyCloses) {
  RewardWorld w;
  auto* panel = w.ui().ShowPanel<LuckyBoxQuaroPanel>();
  w.Seconds(0.3f);
  Press(w, panel->AbandonBtn);
  w.Seconds(0.3f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<LuckyBoxQuaroPanel>());
  EXPECT_TRUE(RewardWorld::ads().empty());
  // The record starts without coins in this test, so zero means that declining paid nothing.
  EXPECT_EQ(w.record().Coin, 0);
}

TEST(DayCoinQuaroPanel, AVideoPaysTheGiftUsesOneOfTodaysAndClosesEvenWhenItFailed) {
  // Declared before the world, the clock is in place while the world is built and is destroyed
  // after it.
  runtime::FakeWallClock clock(Noon());
  runtime::ScopedWallClock use(clock);
  RewardWorld w;
  w.record().ConfigQuaroS2CData->EDCoin = 120;
  w.record().GetCoinRemainTimes = 3;
  w.record().Coin = 5;
  auto* panel = w.ui().ShowPanel<DayCoinQuaroPanel>();
  EXPECT_EQ(panel->Tip->text, "Watch a video to get 120 coins.");
  EXPECT_EQ(panel->CoinCount->text, "x120");
  EXPECT_EQ(panel->RemainTimes->text, "3");
  w.Seconds(0.3f);
  Press(w, panel->GetBtn);
  EXPECT_EQ(RewardWorld::ads(), (Calls{"video"}));
  w.EndAd(false);
  // 5 + 120, although the video was reported as failed.
  EXPECT_EQ(w.record().Coin, 125);
  EXPECT_EQ(w.record().GetCoinRemainTimes, 2);
  // The clock stands still during the test, so both stored times can be compared for exact
  // equality.
  EXPECT_EQ(w.record().GetCoinLastTime, TimeUtil::Instance().TimeSeconds());
  EXPECT_EQ(DayCoinQuaroPanel::LastVideoTime(), TimeUtil::Instance().TimeSeconds());
  EXPECT_EQ(TestHud::calls, (Calls{"coin tip 120", "coinDot"}));
  EXPECT_EQ(w.Flying("CoinImage"), 8);
  w.Seconds(0.3f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<DayCoinQuaroPanel>());
}

TEST(DayCoinQuaroPanel, NoneLeftTodayShowsTheTipAndAsksForNoVideo) {
  RewardWorld w;
  w.record().GetCoinRemainTimes = 0;
  auto* panel = w.ui().ShowPanel<DayCoinQuaroPanel>();
  EXPECT_EQ(panel->RemainTimes->text, "0");
  w.Seconds(0.3f);
  Press(w, panel->GetBtn);
  EXPECT_EQ(w.Tips(), (Calls{"No more free coins today. Come back tomorrow!"}));
  EXPECT_TRUE(RewardWorld::ads().empty());
  // A refused press leaves the panel open, unlike a paid one.
  EXPECT_TRUE(w.ui().IsOpenUIPanel<DayCoinQuaroPanel>());
}

TEST(DayCoinQuaroPanel, TheNextVideoWaitsVIntervalSecondsAfterTheLast) {
  runtime::FakeWallClock clock(Noon());
  runtime::ScopedWallClock use(clock);
  RewardWorld w;
  w.record().ConfigQuaroS2CData->VInterval = 30;
  w.record().GetCoinRemainTimes = 5;
  auto* panel = w.ui().ShowPanel<DayCoinQuaroPanel>();
  w.Seconds(0.3f);
  Press(w, panel->GetBtn);  // the first video of a run is never held back
  w.EndAd();
  w.Seconds(0.3f);

  struct Step {
    int advance;
    bool plays;
  };
  // The advances add up: 29 s is one second short of VInterval, and one more makes exactly 30,
  // which already plays.
  for (const Step& s : {Step{29, false}, Step{1, true}}) {
    SCOPED_TRACE(s.advance);
    clock.AdvanceSeconds(s.advance);
    // Emptied so that the size below counts this step's request alone, 0 or 1.
    RewardWorld::ads().clear();
    panel = w.ui().ShowPanel<DayCoinQuaroPanel>();
    ASSERT_NE(panel, nullptr);
    w.Seconds(0.3f);
    Press(w, panel->GetBtn);
    EXPECT_EQ(RewardWorld::ads().size(), s.plays ? 1u : 0u);
    if (!s.plays) {
      EXPECT_EQ(w.Tips().back(), "Please wait a moment before the next video.");
      // The refused press left the panel open, so it is hidden by hand and given a frame before
      // the next step shows it again.
      w.ui().HidePanel<DayCoinQuaroPanel>();
      w.Frames(1);
    }
  }
  // Ends the video that the last step started and left running.
  w.EndAd();
  // Two videos ended, 5 - 2 = 3; the press that was told to wait cost nothing.
  EXPECT_EQ(w.record().GetCoinRemainTimes, 3);
}

}  // namespace
