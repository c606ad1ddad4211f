// What a configuration does to the player's record when the profile takes it.
#include <gtest/gtest.h>

#include "game/profile/UserQuaroManager.h"
#include "runtime/core/Application.h"
#include "runtime/services/WallClock.h"
#include "tests/support/ProfileAccess.h"
#include "game/shell/GameContext.h"

namespace {

// Fields not set here keep their defaults, so two results differ only in the day.
runtime::CalendarTime Noon(int day) {
  runtime::CalendarTime t;
  t.year = 2026;
  t.month = 3;
  t.day = day;
  t.hour = 12;
  return t;
}

// A fresh record in the profile, reset afterwards.
struct RecordInPlace {
  RecordInPlace() { ProfileTestAccess::Slot() = std::make_unique<UserData>(); }
  GameContext context{GameContext::NullBackEnds()};  // made before the record goes in
  UserData& record() { return *ProfileTestAccess::Slot(); }
};

}  // namespace

// The two rules are independent. The gift count goes from 2 to 10 when the last gift fell on
// another day than the clock's 10 March, and coins become 50 only when IsFirstGame is set. The
// last case shows them apart: the gifts stay at 2 while the coins change.
TEST(ConfigurationApplied, RefillsTheDailyGiftsOnANewDay_AndGrantsFirstCoinsOnlyOnAFirstGame) {
  runtime::FakeWallClock clock(Noon(10));
  runtime::ScopedWallClock use(clock);
  struct Case {
    int lastGiftDay;  // 0: never
    bool firstGame;
    int remainAfter;
    int coinAfter;
  };
  const Case cases[] = {
      {9, false, 10, 5},   // yesterday: refilled
      {10, false, 2, 5},   // today: kept
      {0, false, 10, 5},   // never: refilled
      {10, true, 2, 50},   // a first game gets the starting coins
  };
  for (const Case& c : cases) {
    RecordInPlace place;
    place.record().GetCoinRemainTimes = 2;
    // "Never" is stored as time 0, not as a date made from day 0.
    place.record().GetCoinLastTime = c.lastGiftDay ? Noon(c.lastGiftDay).SecondsSince1970() : 0;
    place.record().Coin = 5;
    UserQuaroManager::Instance().IsFirstGame = c.firstGame;
    UserQuaroManager& users = UserQuaroManager::Instance();
    // A default-constructed configuration is enough to supply the 10 gifts, the 50 coins and the
    // lists of four entries checked below.
    users.ApplyConfiguration(ConfigQuaroS2CData{});
    EXPECT_EQ(place.record().GetCoinRemainTimes, c.remainAfter) << c.lastGiftDay;
    EXPECT_EQ(place.record().Coin, c.coinAfter) << c.firstGame;
    // Again: the same result.
    place.record().Coin = 7;
    // The starting coins are set, not added: 7 becomes 50 and not 57. Outside a first game the 7
    // stays.
    users.PrepareConfiguration();
    EXPECT_EQ(place.record().GetCoinRemainTimes, c.remainAfter);
    EXPECT_EQ(place.record().Coin, c.firstGame ? 50 : 7);
    ASSERT_TRUE(place.record().ConfigQuaroS2CData);
    EXPECT_EQ(place.record().ConfigQuaroS2CData->LuckyDrawInfos().size(), 4u);
    EXPECT_EQ(place.record().ConfigQuaroS2CData->AdShowConfigDic().size(), 4u);
  }
}

// With the default configuration the answer turns at a collection count of 30: 29 still plays an
// advertisement, 30 doesn't. Before a configuration exists the answer is a plain false.
TEST(ConfigurationApplied, IsPlayAd_AsksTheRecordsConfigurationForTheRecordsCollectionCount) {
  RecordInPlace place;
  UserQuaroManager& users = UserQuaroManager::Instance();
  EXPECT_FALSE(users.IsPlayAd()) << "no configuration yet";
  users.ApplyConfiguration(ConfigQuaroS2CData{});
  place.record().GetMergeRewardTimes = 29;
  EXPECT_TRUE(users.IsPlayAd());
  place.record().GetMergeRewardTimes = 30;
  EXPECT_FALSE(users.IsPlayAd());
}
