// Progression and economy: coins, gold, score and the lucky draw, experience and levels, skins,
// the country values.
#include <gtest/gtest.h>

#include <limits>

#include "game/profile/CountryInfo.h"
#include "game/records/UserQuaroInfo.h"
#include "runtime/core/Log.h"
#include "tests/game/profile/ProfileFixture.h"

namespace {

using profiletest::HudCall;
using profiletest::ProfileTest;

TEST_F(ProfileTest, CoinModified_IsTheCeilingOfAFloatProduct) {
  struct Case {
    int32_t coin;
    int32_t modified;
  };
  const Case cases[] = {{0, 0}, {1, 1}, {10, 3}, {20, 6}, {50, 16}, {100, 31}, {-10, -3}, {3, 1}, {7, 3}};
  for (const auto& c : cases) EXPECT_EQ(UserQuaroManager::CoinModified(c.coin), c.modified) << c.coin;
}

// The last argument chooses whether the amount goes through CoinModified: 10 credits 3 and 100
// credits 31, but -500 is taken in full. The middle one decides whether the HUD hears of it, and
// the HUD gets 10, not the 3 that were credited.
TEST_F(ProfileTest, AddCoin_CreditsAndTellsTheHudTheAmountAskedFor) {
  Start();
  Record().Coin = 1000;
  User().AddCoin(10, true, true);
  EXPECT_EQ(Record().Coin, 1003);
  User().AddCoin(100, false, true);
  EXPECT_EQ(Record().Coin, 1034);
  User().AddCoin(-500, true, false);
  EXPECT_EQ(Record().Coin, 534);
  EXPECT_EQ(hud.calls, (std::vector<HudCall>{{"coin", true, 10}, {"coin", false, -500}}));
}

// 2147483000 + 1000 would pass the int32_t maximum of 2147483647. The whole change is refused, not
// cut down to what fits, and the HUD isn't told.
TEST_F(ProfileTest, AddCoin_OutOfRange_IsRefusedAndLogged) {
  Start();
  Record().Coin = 2147483000;
  runtime::Log::Capture capture;
  User().AddCoin(1000, true, false);
  EXPECT_EQ(Record().Coin, 2147483000);
  EXPECT_EQ(capture.Errors().size(), 1u);
  EXPECT_TRUE(hud.calls.empty());
}

TEST_F(ProfileTest, AddCoin_WithoutAnOpenHud_StillCredits) {
  Start();
  User().Links.MainHud = nullptr;
  User().AddCoin(40, true, false);
  EXPECT_EQ(Record().Coin, 40);
}

// SetGold replaces the balance, and the HUD gets the difference in cents. From 0 to 1.50 it hears
// 150, the fall to 1.20 is silent, and the rise back to 1.50 reports 30. The last rise is silent
// because its flag is false.
TEST_F(ProfileTest, SetGold_ReadsDecimalText_AndTellsTheHudOnlyOfARise) {
  Start();
  User().SetGold("1.5", true);
  EXPECT_EQ(Record().Gold.cents, 150);
  User().SetGold("1.2", true);
  EXPECT_EQ(Record().Gold.cents, 120);
  User().SetGold("1.5", true);
  User().SetGold("2", false);
  ASSERT_EQ(hud.calls.size(), 2u);
  EXPECT_EQ(hud.calls[0], (HudCall{"gold", true, 150}));  // cents
  EXPECT_EQ(hud.calls[1], (HudCall{"gold", true, 30}));
  EXPECT_EQ(Record().Gold.cents, 200);
}

// The whole text has to be a finite number with a point: "3.0x" isn't read as 3, and "nan" and
// "inf" are refused though common parsers accept them. The balance stays at 425 cents and doesn't
// drop to 0.
TEST_F(ProfileTest, SetGold_TextThatIsNoNumber_ChangesNothing) {
  Start();
  User().SetGold("4.25", false);
  for (const char* text : {"1,5", "", "abc", "nan", "inf", "3.0x"}) {
    runtime::Log::Capture capture;
    User().SetGold(text, true);
    EXPECT_EQ(Record().Gold.cents, 425) << text;
    EXPECT_EQ(capture.Errors().size(), 1u) << text;
  }
  EXPECT_TRUE(hud.calls.empty());
}

// The amount is in cents and may be negative; a debit changes the balance without a word to the
// HUD.
TEST_F(ProfileTest, AddGold_AddsAndTellsTheHudOfACredit) {
  Start();
  User().AddGold(75);
  User().AddGold(-25);
  EXPECT_EQ(Record().Gold.cents, 50);
  EXPECT_EQ(hud.calls, (std::vector<HudCall>{{"gold", true, 75}}));
}

// The rank counts doublings from 4, so 2048 has rank 9 and earns 2 * 9 + 2 = 20. BestScore stays
// at 155 while the score is 152 and moves once it reaches 172. A number that is no power of two,
// such as 3, earns nothing and is logged.
TEST_F(ProfileTest, AddScore_TwoTimesRankPlusTwo_AndBestScoreFollows) {
  Start();
  Record().Score = 150;
  Record().BestScore = 155;
  User().AddScore(4);  // rank 0: +2
  EXPECT_EQ(Record().Score, 152);
  EXPECT_EQ(Record().BestScore, 155);
  User().AddScore(2048);  // rank 9: +20
  EXPECT_EQ(Record().Score, 172);
  EXPECT_EQ(Record().BestScore, 172);
  runtime::Log::Capture capture;
  User().AddScore(3);
  EXPECT_EQ(Record().Score, 172);
  EXPECT_EQ(capture.Errors().size(), 1u);
}

// Progress is the score beyond 400 per draw already made, divided by 400. With two draws, 1199
// gives 399 / 400 = 0.9975 and 1200 gives exactly 1, which allows a draw. LuckyDrawCount must rise
// before ResetScore, which sets the score to 400 times the count: 2100 falls to 1200 after the
// third draw, and the surplus is gone.
TEST_F(ProfileTest, LuckyDraw_ProgressInStepsOf400) {
  Start();
  EXPECT_FLOAT_EQ(User().LuckyDrawScoreJinDu(), 0.375f);  // a new record
  Record().LuckyDrawCount = 2;
  Record().Score = 1199;
  EXPECT_FLOAT_EQ(User().LuckyDrawScoreJinDu(), 0.9975f);
  EXPECT_FALSE(User().IsCanLuckyDraw());
  Record().Score = 1200;
  EXPECT_TRUE(User().IsCanLuckyDraw());
  Record().Score = 2100;
  EXPECT_FLOAT_EQ(User().LuckyDrawScoreJinDu(), 3.25f);  // may exceed 1
  Record().LuckyDrawCount = 3;  // the spin
  User().ResetScore();
  EXPECT_EQ(Record().Score, 1200);
  EXPECT_FLOAT_EQ(User().LuckyDrawScoreJinDu(), 0.0f);
}

TEST_F(ProfileTest, Experience_LevelUpCarriesTheRestOver) {
  Start();  // level n needs 10 * n: from level 9 to 10 takes 100
  Record().Level = 9;
  // The requirement is worked out here and then held, so it must be called again whenever Level is
  // set directly. PlayerLevelUp renews it by itself.
  User().InitTotalExp();
  Record().Exp = 95;
  EXPECT_FALSE(User().IsCanLevelUp());
  EXPECT_FLOAT_EQ(User().GetExpPercent(), 0.95f);
  User().AddExp();  // scorePerMerge 10
  EXPECT_EQ(Record().Exp, 105);
  EXPECT_TRUE(User().IsCanLevelUp());
  // Takes the old requirement off the experience before moving to the next one: 105 - 100 leaves 5
  // towards 110.
  User().PlayerLevelUp();
  EXPECT_EQ(Record().Level, 10);
  EXPECT_EQ(Record().Exp, 5);
  EXPECT_FALSE(User().IsCanLevelUp());  // level 10 to 11 takes 110
  EXPECT_FLOAT_EQ(User().GetExpPercent(), 5.0f / 110.0f);
  EXPECT_EQ(hud.calls, (std::vector<HudCall>{{"skin", false, 0}}));
}

// PlayerLevelUp doesn't check whether the level was earned: 5 - 20 gives -15, which is logged but
// stays in the record. Callers have to ask IsCanLevelUp first.
TEST_F(ProfileTest, Experience_NegativeAfterLevelUp_IsLoggedAndKept) {
  Start();
  Record().Level = 1;
  User().InitTotalExp();  // 20
  Record().Exp = 5;
  runtime::Log::Capture capture;
  User().PlayerLevelUp();
  EXPECT_EQ(Record().Exp, -15);
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"UserData.Exp < 0: exp = -15"});
}

// Level 31 would need 310 by the usual rule, but the requirement stays at the 300 of level 30, so
// levelling can go on past the end of the table.
TEST_F(ProfileTest, Experience_BeyondTheTable_KeepsTheLastRequirement) {
  Start();
  Record().Level = 30;
  User().InitTotalExp();
  Record().Exp = 299;
  EXPECT_FALSE(User().IsCanLevelUp());
  Record().Exp = 300;
  EXPECT_TRUE(User().IsCanLevelUp());
}

TEST_F(ProfileTest, Skins_AvailableWhenUnlockedByLevelAndNotOwned) {
  Start();  // car 2 unlocks at level 5, scene 2 at level 3
  // Level 4 lies between the two unlock levels, so the scene is on offer and the car isn't yet.
  Record().Level = 4;
  EXPECT_FALSE(User().IsCanGetCar());
  EXPECT_TRUE(User().IsCanGetScene());
  Record().Level = 5;
  EXPECT_TRUE(User().IsCanGetCar());
  Record().GetCarIds = {1, 2};
  // The order of the ids doesn't matter, only whether the skin is among them.
  Record().GetSceneIds = {2, 1};
  EXPECT_FALSE(User().IsCanGetCar());
  EXPECT_FALSE(User().IsCanGetScene());
}

// A new record stands at level 1, so two passed levels lead to 3.
TEST_F(ProfileTest, GameLevel_CountsPassedLevels) {
  Start();
  User().AddGameLevel();
  User().AddGameLevel();
  EXPECT_EQ(Record().GameLevel, 3);
}

// RaiseCarMaxNumber returns true only for a strictly larger number: 128 against 128 is no rise,
// and 512 after 2048 changes nothing.
TEST_F(ProfileTest, BoardCounts_TheLargestNumberOnlyRises_CarsAndMergesCountUp) {
  Start();
  struct Case {
    int32_t made;
    bool raised;
    int32_t largest;
  };
  // A new record's run starts from 128.
  const Case cases[] = {{64, false, 128}, {128, false, 128}, {256, true, 256}, {2048, true, 2048}, {512, false, 2048}};
  for (const Case& c : cases) {
    EXPECT_EQ(User().RaiseCarMaxNumber(c.made), c.raised) << c.made;
    EXPECT_EQ(Record().CarMaxNumber, c.largest) << c.made;
  }
  Record().Car2048Count = 4;
  User().AddCar2048Count(1);
  EXPECT_EQ(Record().Car2048Count, 5);
  // One below the maximum, so that the first merge reaches it and the second would overflow a
  // plain increment.
  Record().MergeCount = std::numeric_limits<int32_t>::max() - 1;
  EXPECT_EQ(User().CountMerge(), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(User().CountMerge(), std::numeric_limits<int32_t>::max()) << "the count stops at the top of its range";
}

TEST_F(ProfileTest, ScreenChanges_EachGoesToItsOwnField) {
  Start();
  // A copy, not a reference: Record() gives access to the live record, which would always equal
  // itself.
  const UserData before = Record();
  User().AddBombCarCount(3);
  User().AddDoubleCarCount(-1);
  User().AddCar2048Count(2);
  User().CountMergeRewardCollection();
  User().CountMergeRewardCollection();
  User().CountMergeRewardAd();
  User().CountLuckyDraw();
  // Uses up one of the day's gifts and notes the time, in seconds since 1970, which later decides
  // whether the gifts are refilled.
  User().TakeDailyCoinGift(1'700'000'000);
  // The flag picks the kind of skin: true for cars, false for scenes. Selecting and owning are
  // separate changes.
  User().SelectSkin(true, 4);
  User().SelectSkin(false, 2);
  User().AddOwnedSkin(true, 4);
  User().AddOwnedSkin(false, 2);
  User().SetSoundOn(false);
  User().SetVibrateOn(false);
  User().FinishGuide();
  User().ClearInfoRedPoint();
  const UserData& r = Record();
  EXPECT_EQ(r.BombCarCount, before.BombCarCount + 3);
  EXPECT_EQ(r.DoubleCarCount, before.DoubleCarCount - 1);
  EXPECT_EQ(r.Car2048Count, before.Car2048Count + 2);
  EXPECT_EQ(r.GetMergeRewardTimes, before.GetMergeRewardTimes + 2);
  EXPECT_EQ(r.MergeRewardForcePopVTimes, before.MergeRewardForcePopVTimes + 1);
  EXPECT_EQ(r.LuckyDrawCount, before.LuckyDrawCount + 1);
  EXPECT_EQ(r.GetCoinRemainTimes, before.GetCoinRemainTimes - 1);
  EXPECT_EQ(r.GetCoinLastTime, 1'700'000'000);
  EXPECT_EQ(r.CarId, 4);
  EXPECT_EQ(r.SceneId, 2);
  // Id 1 was owned from the start, and the new id goes behind it.
  EXPECT_EQ(r.GetCarIds, (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(r.GetSceneIds, (std::vector<int32_t>{1, 2}));
  EXPECT_FALSE(r.IsOnAudio);
  EXPECT_FALSE(r.IsOnBGM) << "one switch for effects and music";
  EXPECT_FALSE(r.IsVibrate);
  EXPECT_EQ(r.GuideIndex, before.GuideIndex + 1);
  EXPECT_FALSE(r.InfoRedPoint);
  EXPECT_EQ(r.Coin, before.Coin) << "nothing else moved";
  EXPECT_EQ(r.MergeCount, before.MergeCount);
}

// SetAccountExtInfo creates the details when there are none yet and otherwise replaces only
// ExtInfo, leaving name and channel as they were.
TEST_F(ProfileTest, AccountDetails_WholeOrOnlyTheFreeFormText) {
  Start();
  User().SetAccountExtInfo("bank 7");
  ASSERT_TRUE(Record().UserQuaroInfo);
  EXPECT_EQ(Record().UserQuaroInfo->ExtInfo, "bank 7");
  EXPECT_TRUE(Record().UserQuaroInfo->UserName.empty());
  User().SetAccountDetails(UserQuaroInfo{"Ana", "5551234", "", "", 1});
  User().SetAccountExtInfo("branch 9");
  EXPECT_EQ(Record().UserQuaroInfo->UserName, "Ana");
  EXPECT_EQ(Record().UserQuaroInfo->ChannelType, 1);
  EXPECT_EQ(Record().UserQuaroInfo->ExtInfo, "branch 9") << "the free-form text joins the details";
}

// Country codes are compared exactly. "br" and the empty code fall to the default of "zh" and
// "86", yet the combined code still carries the country as given, so they yield "zh-br" and "zh-".
TEST_F(ProfileTest, Country_DecidesLanguagePhonePrefixAndMoneyFormat) {
  struct Case {
    const char* country;
    const char* language;
    const char* phone;
  };
  const Case cases[] = {{"BR", "pt", "55"},  {"US", "en", "1"},  {"CA", "en", "1"},  {"PH", "fil", "63"},
                        {"SA", "ar", "966"}, {"IN", "hi", "91"}, {"JP", "ja", "81"}, {"AR", "es", "54"},
                        {"CN", "zh", "86"},  {"br", "zh", "86"}, {"", "zh", "86"}};
  for (const auto& c : cases) {
    // Each case needs a full Start, since the language and phone prefix are worked out during Init
    // from the country set just before it.
    auto& user = Start(c.country);
    EXPECT_EQ(user.Language, c.language) << c.country;
    EXPECT_EQ(user.PhoneAreaNumber, c.phone) << c.country;
    EXPECT_EQ(user.CountryLanguageCode, std::string(c.language) + "-" + c.country);
  }
}

// The fallback to English works text by text: under "JP" text 14 comes out in English while 202 is
// Japanese. An empty cell counts as missing, as the "KR" case shows.
TEST_F(ProfileTest, Texts_FollowTheCountryLanguage) {
  Start("BR");
  EXPECT_EQ(TableQuaroManager::Instance().TextTable->GetTextById(14), "Desbloqueia no nível {0}");
  Start("JP");  // no Japanese form: English
  EXPECT_EQ(TableQuaroManager::Instance().TextTable->GetTextById(14), "Unlocks at level {0}");
  EXPECT_EQ(TableQuaroManager::Instance().TextTable->GetTextById(202), "タクシー");
  Start("KR");  // Korean column empty: English
  EXPECT_EQ(TableQuaroManager::Instance().TextTable->GetTextById(201), "Classic");
  Start("XX");  // any other country reads the zh column
  EXPECT_EQ(TableQuaroManager::Instance().TextTable->GetTextById(14), "{0}级解锁");
}

// Channels are numbered from 0, and the vectors hold one answer for each. Some countries borrow
// another's icons: "CA" and "AU" use "us", "FR" uses "de". Lower-case "us" has the same icons and
// channel count as "US" but asks for a name on channel 0 too.
TEST_F(ProfileTest, PaymentChannels_PerCountry) {
  struct Case {
    const char* country;
    int32_t channels;
    std::vector<bool> email;  // per channel
    std::vector<bool> name;
    const char* iconCode;
  };
  const Case cases[] = {
      {"SA", 1, {false}, {true}, "sa"},
      {"BR", 2, {true, true}, {false, true}, "br"},
      {"KR", 3, {true, false, false}, {true, true, true}, "kr"},
      {"US", 3, {true, false, false}, {false, true, true}, "us"},
      {"CA", 3, {true, false, false}, {false, true, true}, "us"},
      {"AU", 3, {true, false, false}, {false, true, true}, "us"},
      {"FR", 1, {true}, {false}, "de"},
      {"DE", 1, {true}, {false}, "de"},
      {"PK", 2, {false, false}, {false, false}, "pk"},
      {"MX", 1, {true}, {true}, "mx"},
      {"PH", 2, {true, false}, {false, true}, "ph"},
      {"ID", 2, {true, false}, {false, false}, "id"},
      {"us", 3, {true, false, false}, {true, true, true}, "us"},  // lower case is "any other"
  };
  for (const auto& c : cases) {
    // No Start here: these answers depend on CountryCode at the time of the call and need no
    // loaded record.
    User().CountryCode = c.country;
    EXPECT_EQ(User().GetChannelTypeCount(), c.channels) << c.country;
    EXPECT_EQ(User().GetChannelTypeCountryCode(), c.iconCode) << c.country;
    for (int type = 0; type < c.channels; ++type) {
      EXPECT_EQ(User().IsUserEmail(type), c.email[type]) << c.country << " channel " << type;
      EXPECT_EQ(User().IsUserName(type), c.name[type]) << c.country << " channel " << type;
    }
  }
}

TEST_F(ProfileTest, PhoneNumber_NeedsMoreThanFourCharacters) {
  EXPECT_FALSE(UserQuaroInfo::IsPhoneNumber("1234"));
  EXPECT_TRUE(UserQuaroInfo::IsPhoneNumber("12345"));
  EXPECT_FALSE(UserQuaroInfo::IsPhoneNumber(""));
  // The length is counted in characters. Counting bytes would see twelve here and accept a number
  // of four digits.
  EXPECT_FALSE(UserQuaroInfo::IsPhoneNumber("१२३४"));  // four Devanagari digits, twelve bytes
}

// SetUp makes a context and the tables but no record, since Start isn't called. Each of the five
// changing calls logs one error and does nothing; those with a result return false or 0.
TEST_F(ProfileTest, BalanceOperations_BeforeTheRecordExists_AreLoggedNotCrashed) {
  runtime::Log::Capture capture;
  User().AddCoin(5, true, false);
  User().SetGold("1", true);
  User().AddScore(8);
  EXPECT_FALSE(User().RaiseCarMaxNumber(256));
  EXPECT_EQ(User().CountMerge(), 0);
  EXPECT_EQ(capture.Errors().size(), 5u);
  // Questions about a record that isn't there are answered with false.
  EXPECT_FALSE(User().IsCanLuckyDraw());
  EXPECT_FALSE(User().IsGuiding());
}

}  // namespace
