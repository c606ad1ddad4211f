// The prize list, the gain show, the merge reward and the new player's gift: what each books, when,
// and what it tells the HUD.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/net/S2CRecords.h"
#include "game/profile/UserQuaroManager.h"
#include "game/screens/GetQuaroPanel.h"
#include "game/screens/MergeRewardQuaroPanel.h"
#include "game/screens/NewPeoplePopupQuaroPanel.h"
#include "game/screens/RewardQuaroPanel.h"
#include "game/ui/UIQuaroManager.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "tests/game/screens/RewardWorld.h"
#include "tests/support/ProfileAccess.h"

using rewardtest::Press;
using rewardtest::RewardWorld;
using rewardtest::TestHud;

namespace {

using Calls = std::vector<std::string>;

bool Has(const Calls& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// rfind with start 0 can match only at the beginning, so "gold" finds "gold tip 0.50" but not a
// call that has the word further on.
bool HasPrefix(const Calls& calls, const std::string& prefix) {
  for (const auto& c : calls)
    if (c.rfind(prefix, 0) == 0) return true;
  return false;
}

// --- the prize list ---

struct PrizeCase {
  // Becomes the name of the test case, so it must be unique and hold only letters, digits and
  // underscores.
  const char* what;
  GetInfo prize;
  const char* label;       // the item's count text
  const char* hudCall;     // what the HUD hears on collecting
  const char* flyingName;  // what flies to the HUD
  // Cash and coins fly as a swarm of 8 images, a car as its single icon.
  int flying;
};

class PrizeBooking : public testing::TestWithParam<PrizeCase> {};

// Each counter starts at a different value so that a booking on the wrong one shows. Cash is set
// to the prize's Count, while the other types add AddCount to what the player has.
TEST_P(PrizeBooking, CollectBooksThePrizeTellsTheHudFliesItAndCloses) {
  const PrizeCase& c = GetParam();
  RewardWorld w;
  UserData& r = w.record();
  r.Gold.cents = 200;
  r.Coin = 100;
  r.BombCarCount = 1;
  r.DoubleCarCount = 0;
  r.Car2048Count = 4;
  auto* panel = w.ui().ShowPanel<GetQuaroPanel>(std::vector<GetInfo>{c.prize});
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->Items().size(), 1u);
  GetItem* item = panel->Items()[0].Get();
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->gameObject().activeSelf());
  // The panel's GetItem is the node the items are made from; the item checked above is one of
  // Items().
  EXPECT_FALSE(panel->GetItem->gameObject().activeSelf()) << "the template stays hidden";
  EXPECT_EQ(item->Count->text, c.label);
  w.Seconds(0.3f);
  // A copy taken just before the press; the counters are compared with it afterwards.
  const UserData before = r;
  // Scripted for each type, but only the 2048 car sends this request, as the upload count below
  // checks.
  w.Answer("/pop/sp/action", R"({"resCode":"SUC-ERR","resData":{"allSpActs":5,"todSpActs":1}})");

  Press(w, panel->GetBtn);
  const Calls& calls = TestHud::calls;
  EXPECT_TRUE(Has(calls, c.hudCall)) << testing::PrintToString(calls);
  EXPECT_EQ(w.Flying(c.flyingName), c.flying);
  switch (c.prize.ItemType) {
    case ItemType::Gold: EXPECT_EQ(r.Gold.cents, CentsOf(c.prize.Count)); break;
    // Coins are booked through CoinModified, so 10 coins add 3 and the label reads "+3", while the
    // HUD is still told the unmodified 10.
    case ItemType::Coin: EXPECT_EQ(r.Coin, before.Coin + UserQuaroManager::CoinModified(int(c.prize.AddCount))); break;
    case ItemType::BombCar: EXPECT_EQ(r.BombCarCount, before.BombCarCount + int(c.prize.AddCount)); break;
    case ItemType::DoubleCar: EXPECT_EQ(r.DoubleCarCount, before.DoubleCarCount + int(c.prize.AddCount)); break;
    case ItemType::Car2048: EXPECT_EQ(r.Car2048Count, before.Car2048Count + int(c.prize.AddCount)); break;
  }
  // Only the prize's own counter moved.
  if (c.prize.ItemType != ItemType::Gold) EXPECT_EQ(r.Gold.cents, before.Gold.cents);
  if (c.prize.ItemType != ItemType::Coin) EXPECT_EQ(r.Coin, before.Coin);
  if (c.prize.ItemType != ItemType::BombCar) EXPECT_EQ(r.BombCarCount, before.BombCarCount);
  const auto uploads = rewardtest::BodiesTo(w, "/pop/sp/action").size();
  EXPECT_EQ(uploads, c.prize.ItemType == ItemType::Car2048 ? 1u : 0u) << "a 2048 car is reported to the server";
  w.Seconds(0.4f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<GetQuaroPanel>());
}

// The numbers after the type are AddCount and Count. Count matters only for cash: 0.5 is the gain
// on the label and 2.5 the new balance, which takes the player from 200 to 250 cents.
INSTANTIATE_TEST_SUITE_P(
    EveryItemType, PrizeBooking,
    testing::Values(
        PrizeCase{"Gold", {ItemType::Gold, 0.5f, 2.5f}, "+$0.50", "gold tip 0.50", "GoldImage", 8},
        PrizeCase{"Coin", {ItemType::Coin, 10, 0}, "+3", "coin tip 10", "CoinImage", 8},
        PrizeCase{"BombCar", {ItemType::BombCar, 1, 0}, "+1", "bomb", "Icon", 1},
        PrizeCase{"DoubleCar", {ItemType::DoubleCar, 2, 0}, "+2", "double", "Icon", 1},
        PrizeCase{"Car2048", {ItemType::Car2048, 1, 0}, "+1", "car2048", "Icon", 1}),
    [](const testing::TestParamInfo<PrizeCase>& info) { return std::string(info.param.what); });

// The gain of 0.20 on 5.00 would give 5.20, but the prize states a balance of 4.00. The stated
// balance wins even when it lowers the cash, and the HUD then gets no gold call.
TEST(GetQuaroPanel, ACashPrizeBelowTheBalanceSetsItDownWithoutAGainShow) {
  RewardWorld w;
  w.record().Gold.cents = 500;
  auto* panel = w.ui().ShowPanel<GetQuaroPanel>(std::vector<GetInfo>{{ItemType::Gold, 0.2f, 4.0f}});
  w.Seconds(0.3f);
  Press(w, panel->GetBtn);
  EXPECT_EQ(w.record().Gold.cents, 400);
  EXPECT_FALSE(HasPrefix(TestHud::calls, "gold")) << testing::PrintToString(TestHud::calls);
}

TEST(GetQuaroPanel, ASecondTapWhileItClosesBooksNothingMore) {
  RewardWorld w;
  w.record().BombCarCount = 0;
  w.record().Coin = 0;
  auto* panel = w.ui().ShowPanel<GetQuaroPanel>(std::vector<GetInfo>{{ItemType::BombCar, 1, 0}, {ItemType::Coin, 50, 0}});
  w.Seconds(0.3f);
  // The click blocks input for 0.2 s, the close takes 0.25 s: Press waits 0.22 s, inside the close.
  Press(w, panel->GetBtn);
  // A guard for the timing: if the panel were already gone, the second press would test nothing
  // and the counts below would pass anyway.
  ASSERT_TRUE(w.ui().IsOpenUIPanel<GetQuaroPanel>()) << "the second tap must land while the panel still shows";
  Press(w, panel->GetBtn);
  w.Seconds(0.5f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<GetQuaroPanel>());
  EXPECT_EQ(w.record().BombCarCount, 1);
  EXPECT_EQ(w.record().Coin, UserQuaroManager::CoinModified(50));
  // Looks at the HUD as well as the record, since a repeated collect could announce the prize
  // twice even where the counters stay right.
  EXPECT_EQ(std::count(TestHud::calls.begin(), TestHud::calls.end(), "bomb"), 1) << testing::PrintToString(TestHud::calls);
}

TEST(GetQuaroPanel, ClosingWithoutCollectingBooksNothingAndStopsTheHalos) {
  RewardWorld w;
  w.record().BombCarCount = 0;
  auto* panel = w.ui().ShowPanel<GetQuaroPanel>(
      std::vector<GetInfo>{{ItemType::BombCar, 1, 0}, {ItemType::Coin, 50, 0}});
  ASSERT_EQ(panel->Items().size(), 2u);
  // 50 coins become 16 through CoinModified; the label uses the same value that collecting would
  // add.
  EXPECT_EQ(panel->Items()[1]->Count->text, "+16") << "coins are shown as they will be booked";
  runtime::Transform& halo = panel->Items()[0]->Glow->transform();
  w.Seconds(0.5f);
  EXPECT_NE(halo.localEulerAngles().z, 0.0f) << "the halo turns";
  w.ui().HidePanel<GetQuaroPanel>();
  // Frames run on after the hide, so that a booking or a HUD call made late would still be seen by
  // the checks below.
  w.Frames(2);
  EXPECT_EQ(w.record().BombCarCount, 0);
  EXPECT_EQ(w.record().Coin, 0);
  EXPECT_TRUE(TestHud::calls.empty());
}

// --- the gain show ---

TEST(RewardQuaroPanel, BooksAtOnceFliesAtEightTenthsAndClosesAtOnePointSix) {
  RewardWorld w;
  w.record().Gold.cents = 200;
  w.record().Coin = 10;
  auto* panel = w.ui().ShowPanel<RewardQuaroPanel>(
      std::vector<GetInfo>{{ItemType::Gold, 1.5f, 3.5f}, {ItemType::Coin, 20, 0}});
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(w.record().Gold.cents, 350);
  EXPECT_EQ(w.record().Coin, 16);
  EXPECT_EQ(panel->GoldText->text, "+$1.50");
  // This screen shows the coins unmodified, unlike the prize list, where the label is the amount
  // that is booked.
  EXPECT_EQ(panel->CoinText->text, "+20");
  EXPECT_TRUE(TestHud::calls.empty()) << "the HUD hears of it when the icons fly";
  EXPECT_EQ(panel->gameObject().GetComponent<runtime::Image>()->color, glm::vec4(0, 0, 0, 0)) << "no dimmer";

  // The checks close in on the two moments: nothing flies at 0.76 s, the icons are out at 0.82 s,
  // the panel is still open at 1.52 s and gone at 1.92 s.
  w.Seconds(0.76f);
  EXPECT_EQ(w.Flying("GoldImage"), 0);
  w.Seconds(0.06f);
  EXPECT_EQ(w.Flying("GoldImage"), 8);
  EXPECT_EQ(w.Flying("CoinImage"), 8);
  EXPECT_EQ(TestHud::calls, (Calls{"gold tip 1.50", "coin tip 20"}));
  w.Seconds(0.7f);
  EXPECT_TRUE(w.ui().IsOpenUIPanel<RewardQuaroPanel>());
  w.Seconds(0.4f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<RewardQuaroPanel>());
}

TEST(RewardQuaroPanel, ShowsOnlyTheRowsOfItsGains) {
  RewardWorld w;
  auto* panel = w.ui().ShowPanel<RewardQuaroPanel>(std::vector<GetInfo>{{ItemType::Coin, 10, 0}});
  // The icon's parent is the whole row, and it is the row that gets switched off, not the icon
  // itself.
  EXPECT_FALSE(panel->GoldImage->transform().parent()->gameObject().activeSelf());
  EXPECT_TRUE(panel->CoinImage->transform().parent()->gameObject().activeSelf());
}

// --- the merge reward ---

constexpr const char* kClaimAnswer = R"({"resCode":"SUC-ERR","resData":{"amount":"0.30","balance":"1.30"}})";

// Builds the server's offer in memory, so the merge panel can be shown without a request. The
// amount stays text, as in the answers.
std::shared_ptr<MergeRewardQuaroS2C> Offer(const char* amount) {
  auto offer = std::make_shared<MergeRewardQuaroS2C>();
  offer->resCode = "SUC-ERR";
  offer->resData = MergeRewardQuaroS2CData{amount};
  return offer;
}

int ActTypeOf(const std::string& body) {
  const auto at = body.find("\"act-type\":");
  // The key with its quotes and colon is 11 characters long, so the number starts at at + 11, and
  // stoi stops at the first character that is not a digit. A body without the key gives -1, which
  // no expected value matches.
  return at == std::string::npos ? -1 : std::stoi(body.substr(at + 11));
}

// Booking and showing are separate here: each claim sets the balance as soon as its answer comes,
// 100 to 130 to 180, while the second gain show waits until the first has closed.
TEST(RewardQuaroPanel, TwoRewardsInARowBothReachTheBalanceAndShowOneAfterTheOther) {
  RewardWorld w;
  ConfigQuaroS2CData& config = *w.record().ConfigQuaroS2CData;
  config.AdData = "0-*_1000_1000";  // plain claims ask for no advertisement
  config.Init();
  w.record().Gold.cents = 100;
  // The answer is scripted before the press because a free claim goes out at once. An ASSERT
  // inside the lambda leaves only the lambda, not the test.
  auto claim = [&](const char* offer, const char* answer) {
    auto* panel = w.ui().ShowPanel<MergeRewardQuaroPanel>(Offer(offer));
    ASSERT_NE(panel, nullptr);
    w.Seconds(0.3f);
    w.Answer("/pop/award/draw", answer);
    Press(w, panel->GetBtn);
    w.Frames(3);
  };
  claim("0.30", kClaimAnswer);
  ASSERT_TRUE(w.ui().IsOpenUIPanel<RewardQuaroPanel>());
  EXPECT_EQ(w.record().Gold.cents, 130);
  w.Seconds(0.3f);
  // The second claim is answered while the first gain still shows.
  claim("0.50", R"({"resCode":"SUC-ERR","resData":{"amount":"0.50","balance":"1.80"}})");
  EXPECT_EQ(w.record().Gold.cents, 180) << "the second reward is booked as it comes";
  // The first show flies its cash and closes; then the second one opens and flies its own.
  w.Seconds(1.3f);
  EXPECT_EQ(std::count(TestHud::calls.begin(), TestHud::calls.end(), "gold tip 0.30"), 1);
  EXPECT_EQ(std::count(TestHud::calls.begin(), TestHud::calls.end(), "gold tip 0.50"), 0);
  // A credit between the two shows is not undone when the second one opens.
  w.record().Gold.cents = 185;
  // Waits for the event instead of a fixed time, since the second show opens only after the first
  // one has closed.
  ASSERT_TRUE(w.RunUntil([&] { return std::count(TestHud::calls.begin(), TestHud::calls.end(), "gold tip 0.50") == 1; }, 5));
  auto* second = w.ui().GetUIPanel<RewardQuaroPanel>();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GoldText->text, "+$0.50");
  // The claim's balance was 1.80, so a second show that booked again would put 185 back to 180.
  EXPECT_EQ(w.record().Gold.cents, 185);
  w.Seconds(1.2f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<RewardQuaroPanel>());
  EXPECT_EQ(std::count(TestHud::calls.begin(), TestHud::calls.end(), "gold tip 0.30"), 1);
  EXPECT_EQ(std::count(TestHud::calls.begin(), TestHud::calls.end(), "gold tip 0.50"), 1);
}

// InterAD is 2, so the first two plain claims play an interstitial and the third and fourth a
// rewarded video.
TEST(MergeRewardQuaroPanel, PlainClaimsShowInterstitialsUpToInterADThenRewardedVideos) {
  RewardWorld w;
  ConfigQuaroS2CData& config = *w.record().ConfigQuaroS2CData;
  config.InterAD = 2;
  config.AdData = "0-*_1_0";  // every collection is advertisement-bound
  config.Init();
  for (int claim = 1; claim <= 4; ++claim) {
    auto* panel = w.ui().ShowPanel<MergeRewardQuaroPanel>(Offer("0.30"));
    ASSERT_NE(panel, nullptr) << claim;
    w.Seconds(0.3f);
    Press(w, panel->GetBtn);
    // Scripted after the press because a claim bound to an advertisement is sent only once EndAd
    // has run.
    w.Answer("/pop/award/draw", kClaimAnswer);
    w.EndAd(false);  // even a failed video earns the claim
    w.Frames(3);
    // The order of the conditions matters: panel is dereferenced only after it is known to be the
    // one still open, as a closed panel's pointer must not be used.
    EXPECT_FALSE(w.ui().IsOpenUIPanel<MergeRewardQuaroPanel>() && w.ui().GetUIPanel<MergeRewardQuaroPanel>() == panel &&
                 !panel->IsGet())
        << claim;
    // Longer than the 1.6 s of the gain show, so each round starts with the previous show closed.
    w.Seconds(2.2f);
  }
  EXPECT_EQ(RewardWorld::ads(), (Calls{"inter", "inter", "video", "video"}));
  EXPECT_EQ(w.record().GetMergeRewardTimes, 4);
  EXPECT_EQ(w.record().MergeRewardForcePopVTimes, 4);
  const auto bodies = rewardtest::BodiesTo(w, "/pop/award/draw");
  ASSERT_EQ(bodies.size(), 4u);
  // act-type is 1 for a claim made after an advertisement and 0 for a free one.
  for (const auto& body : bodies) EXPECT_EQ(ActTypeOf(body), 1) << body;
}

TEST(MergeRewardQuaroPanel, AFreeClaimAsksNoAdvertisementShowsTheGainAndRunsTheDeferredActionsASecondLater) {
  RewardWorld w;
  ConfigQuaroS2CData& config = *w.record().ConfigQuaroS2CData;
  config.AdData = "0-*_1000_1000";  // nothing before the thousandth collection
  config.Init();
  w.record().Gold.cents = 100;
  int levelUps = 0;
  // Stands for a screen that waits behind the reward. The lambda holds a reference to the local
  // counter, so the action may only run within this test.
  w.ui().ActionList.push_back([&] { ++levelUps; });
  auto* panel = w.ui().ShowPanel<MergeRewardQuaroPanel>(Offer("0.30"));
  EXPECT_EQ(panel->GoldCount->text, "$0.30");
  w.Seconds(0.3f);
  w.Answer("/pop/award/draw", kClaimAnswer);
  Press(w, panel->GetBtn);
  w.Frames(3);
  EXPECT_TRUE(RewardWorld::ads().empty());
  EXPECT_EQ(w.record().MergeRewardForcePopVTimes, 0);
  EXPECT_TRUE(w.ui().IsOpenUIPanel<RewardQuaroPanel>());
  EXPECT_EQ(w.record().Gold.cents, 130);
  const auto bodies = rewardtest::BodiesTo(w, "/pop/award/draw");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(ActTypeOf(bodies[0]), 0);
  // The panel is gone by now, but the queued action must wait: it has not run at this check and
  // has run 0.6 s later, exactly once, leaving the list empty.
  w.Seconds(0.5f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<MergeRewardQuaroPanel>());
  EXPECT_EQ(levelUps, 0);
  w.Seconds(0.6f);
  EXPECT_EQ(levelUps, 1);
  EXPECT_TRUE(w.ui().ActionList.empty());
}

TEST(MergeRewardQuaroPanel, DoubleAlwaysPlaysARewardedVideoAndClaimsAfterIt) {
  RewardWorld w;
  auto* panel = w.ui().ShowPanel<MergeRewardQuaroPanel>(Offer("0.30"));
  w.Seconds(0.3f);
  Press(w, panel->DoubleGetBtn);
  EXPECT_EQ(RewardWorld::ads(), (Calls{"video"}));
  EXPECT_TRUE(rewardtest::BodiesTo(w, "/pop/award/draw").empty()) << "nothing is claimed before the video ends";
  // The answer is scripted only now, after the check that no request went out while the video was
  // playing.
  w.Answer("/pop/award/draw", kClaimAnswer);
  w.EndAd(true);
  w.Frames(3);
  const auto bodies = rewardtest::BodiesTo(w, "/pop/award/draw");
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(ActTypeOf(bodies[0]), 1);
  EXPECT_EQ(w.record().GetMergeRewardTimes, 0) << "only the plain collect counts collections";
}

// IsGet becomes true although the claim failed, and from then on the button no longer claims but
// only closes the panel. This keeps a reward the server may already have booked from being asked
// for again.
TEST(MergeRewardQuaroPanel, AClaimWithoutAnswerIsNotSentTwice_TheSecondPressLeavesAndRunsTheQueue) {
  RewardWorld w;
  w.record().ConfigQuaroS2CData->AdData = "0-*_1000_1000";
  w.record().ConfigQuaroS2CData->Init();
  int levelUps = 0;
  w.ui().ActionList.push_back([&] { ++levelUps; });
  auto* panel = w.ui().ShowPanel<MergeRewardQuaroPanel>(Offer("0.30"));
  w.Seconds(0.3f);
  // Started before the press, so that the error of the failed request falls within the capture.
  runtime::Log::Capture capture;
  Press(w, panel->GetBtn);  // no scripted answer: the server is not there
  EXPECT_TRUE(w.RunUntil([&] { return panel->IsGet() && w.script().InFlight() == 0; }));
  w.Frames(2);
  EXPECT_TRUE(w.ui().IsOpenUIPanel<MergeRewardQuaroPanel>()) << "a claim without answer leaves the panel open";
  EXPECT_FALSE(w.ui().IsOpenUIPanel<RewardQuaroPanel>());
  // The first claim may take more than one request, so the number is remembered and compared after
  // the second press instead of being fixed at 1.
  const auto attempts = rewardtest::BodiesTo(w, "/pop/award/draw").size();
  EXPECT_GE(attempts, 1u);
  Press(w, panel->GetBtn);
  w.Frames(5);
  EXPECT_EQ(rewardtest::BodiesTo(w, "/pop/award/draw").size(), attempts) << "no second claim";
  w.Seconds(0.3f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<MergeRewardQuaroPanel>());
  w.Seconds(0.8f);
  EXPECT_EQ(levelUps, 1) << "the level-up screen waiting behind it still opens";
  EXPECT_TRUE(capture.Contains("/pop/award/draw")) << "the failed claim is in the error log";
}

TEST(MergeRewardQuaroPanel, AnAnswerAfterTheSecondPressStillShowsTheBookedGain) {
  RewardWorld w;
  w.record().ConfigQuaroS2CData->AdData = "0-*_1000_1000";
  w.record().ConfigQuaroS2CData->Init();
  auto* panel = w.ui().ShowPanel<MergeRewardQuaroPanel>(Offer("0.30"));
  w.Seconds(0.3f);
  // This answer is meant to arrive late: the first press sends the claim, the second closes the
  // panel, and the booking and the gain show must then work without it.
  w.Answer("/pop/award/draw", kClaimAnswer, 40);
  Press(w, panel->GetBtn);
  Press(w, panel->GetBtn);
  w.Seconds(0.3f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<MergeRewardQuaroPanel>());
  // Capturing starts once the panel has closed, so a "panel not exist" line could only come from
  // handling the late answer.
  runtime::Log::Capture capture;
  EXPECT_TRUE(w.RunUntil([&] { return w.ui().IsOpenUIPanel<RewardQuaroPanel>(); }));
  EXPECT_EQ(w.record().Gold.cents, 130);
  EXPECT_FALSE(capture.Contains("panel not exist")) << "the closed panel is not touched" << testing::PrintToString(capture.Errors());
}

// --- the new player's gift ---

TEST(NewPeoplePopupQuaroPanel, TakesTheServersBalanceAtOnceAndShowsTheGainOnCollect) {
  RewardWorld w("pt", "BR");
  auto answer = std::make_shared<NewPeopleRewardGetS2C>();
  answer->resCode = "SUC-ERR";
  answer->resData = NewPeopleRewardGetS2CData{"0.80", "0.80"};
  auto* panel = w.ui().ShowPanel<NewPeoplePopupQuaroPanel>(answer);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(w.record().Gold.cents, 80);
  EXPECT_TRUE(TestHud::calls.empty()) << "no gain show before the player collects";
  // Brazilian formatting puts a comma in the amount on the screen, while the HUD call below keeps
  // the point.
  EXPECT_NE(panel->Count->text.find("0,80"), std::string::npos) << panel->Count->text;
  w.Seconds(0.3f);
  Press(w, panel->FreeGetBtn);
  EXPECT_TRUE(w.ui().IsOpenUIPanel<RewardQuaroPanel>());
  // Together with the wait inside Press this passes the 0.8 s at which the gain show flies its
  // icons and tells the HUD.
  w.Seconds(0.9f);
  EXPECT_EQ(TestHud::calls, (Calls{"gold tip 0.80"}));
  EXPECT_FALSE(w.ui().IsOpenUIPanel<NewPeoplePopupQuaroPanel>());
  EXPECT_EQ(w.record().Gold.cents, 80);
}

}  // namespace
