// The server configuration record: defaults, the lucky-draw pick and the advertisement rule.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/records/ConfigQuaroS2CDataJson.h"
#include "runtime/core/Log.h"
#include "runtime/services/Random.h"

namespace {

// Sets both rule texts before the two Init calls, since those parse the texts into the look-up
// lists that the draw and the advertisement check use. Changing a text afterwards would leave the
// lists as they were.
ConfigQuaroS2CData Prepared(const std::string& ldCfg, const std::string& adData) {
  ConfigQuaroS2CData config;
  config.LDCfg = ldCfg;
  config.AdData = adData;
  config.InitLuckyDraw();
  config.InitAdConfig();
  return config;
}

}  // namespace

// Pins names, order and defaults of the stored keys, so a changed default has to be changed here
// too.
TEST(ConfigQuaroS2CData, NewObject_WritesTheFifteenKeysWithTheirDefaults_AndNoLookUps) {
  EXPECT_EQ(runtime::ToJsonText(ConfigQuaroS2CData{}),
            R"({"CoinInitCount":50,"LDCfg":"0_11|1_33|2_33|4_22","LBCoin":200,"LBShowInterval":120,"Merge1":5,)"
            R"("Merge2":3,"InterAD":5,"B1":7,"B2":4,"BID":"1","KS":"","EDTimes":10,"EDCoin":100,"VInterval":5,)"
            R"("AdData":"0-20_5_5|21-60_5_4|61-150_4_3|151-*_3_3"})");
  // A prepared copy writes the same keys: the look-up lists are never stored.
  ConfigQuaroS2CData prepared;
  prepared.InitLuckyDraw();
  prepared.InitAdConfig();
  EXPECT_EQ(runtime::ToJsonText(prepared), runtime::ToJsonText(ConfigQuaroS2CData{}));
}

// One prize of weight 1 still leaves a second, equally likely outcome, which is 0. The seed is
// fixed, so the run is repeatable, and the tolerance of 0.02 is more than five standard deviations
// at 20000 draws.
TEST(ConfigQuaroS2CData, LuckyDraw_SingleWeight_IsAFairCoinBetweenItsKeyAndZero) {
  const ConfigQuaroS2CData config = Prepared("3_1", "");
  runtime::Random random(7);
  std::map<int, int> counts;
  const int draws = 20000;
  for (int i = 0; i < draws; ++i) ++counts[config.GetLuckyDrawIndex(random)];
  // Must come before the look-ups below: operator[] on a map adds absent keys, which would hide a
  // missing outcome from the size check.
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_NEAR(counts[3] / double(draws), 0.5, 0.02);
  EXPECT_NEAR(counts[0] / double(draws), 0.5, 0.02);
}

// The weights add up to 11 + 33 + 33 + 22 = 99, yet the shares are of 100. The one extra value
// goes to 0, which gives it 12, just as it gave 0 its half in the single-weight case.
TEST(ConfigQuaroS2CData, LuckyDraw_DefaultWeights_Give12_33_33_22InAHundred) {
  ConfigQuaroS2CData config;
  config.InitLuckyDraw();
  runtime::Random random(2026);
  std::map<int, int> counts;
  const int draws = 200000;
  for (int i = 0; i < draws; ++i) ++counts[config.GetLuckyDrawIndex(random)];
  ASSERT_EQ(counts.size(), 4u);
  EXPECT_NEAR(counts[0] / double(draws), 0.12, 0.005);
  EXPECT_NEAR(counts[1] / double(draws), 0.33, 0.005);
  EXPECT_NEAR(counts[2] / double(draws), 0.33, 0.005);
  EXPECT_NEAR(counts[4] / double(draws), 0.22, 0.005);
}

TEST(ConfigQuaroS2CData, LuckyDraw_NoPrizes_IsZero) {
  runtime::Random random(1);
  // No pieces, pieces with zero weight, and a piece that can't be parsed all leave nothing to
  // draw. Key 5 must not turn up merely because it is listed.
  for (const char* rule : {"", "0_0|5_0", "x_y"}) {
    runtime::Log::Capture capture;
    const ConfigQuaroS2CData config = Prepared(rule, "");
    for (int i = 0; i < 50; ++i) EXPECT_EQ(config.GetLuckyDrawIndex(random), 0) << rule;
  }
}

TEST(ConfigQuaroS2CData, IsPlayAd_DefaultRule_TheCollectionsFrom1To160) {
  ConfigQuaroS2CData config;
  config.InitAdConfig();
  // For a range with the pair x_y, d = x + y, and a is t less the upper bounds of the earlier
  // ranges. An advertisement shows when the remainder r of a by d is 0 or x. In 21-60 with 5_4, a
  // = t - 20 and d = 9, so 25 (r = 5) and 29 (r = 0) show.
  const std::vector<int> expected = {5,  10, 15, 20, 25, 29, 34, 38, 43, 47, 52, 56, 66,  73,  80,  84,  87,  91,  94,
                                     98, 101, 105, 108, 112, 115, 119, 122, 126, 129, 133, 136, 140, 143, 147, 150, 152, 158};
  std::vector<int> shown;
  for (int t = 1; t <= 160; ++t)
    if (config.IsPlayAd(t)) shown.push_back(t);
  EXPECT_EQ(shown, expected);
}

TEST(ConfigQuaroS2CData, IsPlayAd_DefaultRule_EverySixthTo230_ThenEveryThird) {
  ConfigQuaroS2CData config;
  config.InitAdConfig();
  std::vector<int> shown;
  for (int t = 161; t <= 300; ++t)
    if (config.IsPlayAd(t)) shown.push_back(t);
  std::vector<int> expected;
  // From 151 on, a = t - (20 + 60 + 150) = t - 230 and d = 6. Below 230 a is negative, and so is
  // its remainder in C++, so r = 3 can't occur and only r = 0 counts. Above 230 both 0 and 3
  // occur, which halves the step.
  for (int t = 164; t <= 230; t += 6) expected.push_back(t);
  for (int t = 233; t <= 300; t += 3) expected.push_back(t);
  EXPECT_EQ(shown, expected);
}

TEST(ConfigQuaroS2CData, IsPlayAd_TheWorkedCases) {
  ConfigQuaroS2CData config;
  config.InitAdConfig();
  EXPECT_FALSE(config.IsPlayAd(21));  // a = 1, d = 9
  EXPECT_TRUE(config.IsPlayAd(29));   // a = 9, r = 0
  EXPECT_TRUE(config.IsPlayAd(66));   // a = -14, d = 7, r = 0
  EXPECT_FALSE(config.IsPlayAd(70));  // a = -10, r = -3

  const ConfigQuaroS2CData zero = Prepared("", "0-*_0_0");
  // The pair 0_0 makes d zero, so no remainder can be taken: only a = 0 shows.
  EXPECT_TRUE(zero.IsPlayAd(0));
  for (int t : {1, 2, 5, 1000}) EXPECT_FALSE(zero.IsPlayAd(t)) << t;

  const ConfigQuaroS2CData none = Prepared("", "");
  for (int t : {0, 1, 5, 29}) EXPECT_FALSE(none.IsPlayAd(t));
  // Past every upper bound: no advertisement.
  const ConfigQuaroS2CData bounded = Prepared("", "0-10_1_1");
  EXPECT_TRUE(bounded.IsPlayAd(10));
  // The pair alone would allow 11 (d = 2, r = 1 = x), so it is the end of the range that stops it.
  EXPECT_FALSE(bounded.IsPlayAd(11));
}

TEST(ConfigQuaroS2CData, MalformedPieces_AreSkippedWithOneLineEach_TheRestStays) {
  struct Case {
    std::string ldCfg;
    std::vector<std::pair<int, int>> prizes;
    std::size_t errors;
  };
  // An empty piece counts as an error, so a doubled bar and a closing bar give two. In the last
  // case the sum would be 2147485000, above the 32-bit limit of 2147483647, so the piece that
  // would pass it is dropped and the earlier one stays.
  const Case draws[] = {
      {"0_11|1_33|2_33|4_22", {{0, 11}, {1, 33}, {2, 33}, {4, 22}}, 0},
      {"0_11|x_33|2_33", {{0, 11}, {2, 33}}, 1},
      {"0_11||2_33|", {{0, 11}, {2, 33}}, 2},
      {"0_11|1_33|0_50", {{0, 11}, {1, 33}}, 1},  // the first of a repeated key counts
      {"0_11|1|2_3_4|3_-5|4_2.5", {{0, 11}}, 4},
      {"1_2147483000|2_2000", {{1, 2147483000}}, 1},  // the weights must stay drawable
  };
  for (const Case& c : draws) {
    runtime::Log::Capture capture;
    const ConfigQuaroS2CData config = Prepared(c.ldCfg, "");
    EXPECT_EQ(config.LuckyDrawInfos(), c.prizes) << c.ldCfg;
    EXPECT_EQ(capture.Errors().size(), c.errors) << c.ldCfg;
    for (const auto& line : capture.Errors()) EXPECT_NE(line.find("LDCfg"), std::string::npos) << line;
  }

  struct AdCase {
    std::string adData;
    std::vector<std::pair<int, int>> ranges;
    std::size_t errors;
  };
  // A star as upper bound is held as 2147483647. The third case has one good piece and five bad: a
  // negative bound, letters, a repeated range, a single bound and three bounds.
  const AdCase ads[] = {
      {"0-20_5_5|21-*_3_3", {{0, 20}, {21, 2147483647}}, 0},
      {"0-20_5_5|21-60_5|61-150_4_3", {{0, 20}, {61, 150}}, 1},
      {"0-20_5_5|-5-60_5_4|a-b_1_1|0-20_9_9|21_1_1|21-*-3_1_1", {{0, 20}}, 5},
      {"0-20_5_5|21-60_x_4|61-*_4_3", {{0, 20}, {61, 2147483647}}, 1},
  };
  for (const AdCase& c : ads) {
    runtime::Log::Capture capture;
    const ConfigQuaroS2CData config = Prepared("", c.adData);
    std::vector<std::pair<int, int>> ranges;
    for (const auto& entry : config.AdShowConfigDic()) ranges.push_back(entry.range);
    EXPECT_EQ(ranges, c.ranges) << c.adData;
    EXPECT_EQ(capture.Errors().size(), c.errors) << c.adData;
  }
  // The repeated range keeps its first pair.
  runtime::Log::Capture capture;
  const ConfigQuaroS2CData repeated = Prepared("", "0-20_5_5|0-20_9_9");
  ASSERT_EQ(repeated.AdShowConfigDic().size(), 1u);
  EXPECT_EQ(repeated.AdShowConfigDic()[0].xy, (std::pair<int, int>{5, 5}));
}
