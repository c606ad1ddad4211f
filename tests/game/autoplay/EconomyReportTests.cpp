// The economy report's JSON, summary and chart.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/autoplay/EconomyReport.h"

namespace {

// The figures are picked so that each rate comes out round. The run lasts 1800 s, half an hour, so
// 120 coins make 240 an hour, 450 merges make 15 a minute, and three levels take 600 s each.
autoplay::EconomyReport Sample() {
  autoplay::EconomyReport r;
  r.seed = 17;
  r.seconds = 1800;
  r.levelsPassed = 3;
  // The first time has a stray 4 ms, so the JSON test can see it rounded away to 100.0.
  r.levelPassedAt = {100.004, 700.5, 1500};
  r.highestNumber = 512;
  r.merges = 450;
  r.coinsEarned = 120;
  r.cashEarned = 0.1 + 0.2;  // a float sum: written as cents
  r.adsByKind = {{"rewarded", 6}, {"interstitial", 2}};
  r.luckyDraws = 1;
  r.failuresByCrowding = 2;
  autoplay::TierSeen reached;
  reached.target = "100";
  reached.reachedAt = 1234.567;
  autoplay::TierSeen notYet;
  notYet.target = "200";
  notYet.minBalance = 200;
  r.tiers = {reached, notYet};
  // Every column rises from sample to sample, so the last row holds each line's maximum, which the
  // chart test relies on.
  r.samples = {{0, 0, 50, 1, 1}, {900, 0.2, 80, 2, 3}, {1800, 0.3, 170, 4, 5}};
  return r;
}

TEST(EconomyReport, Json_HasTheAgreedKeysWithRatesWorkedOut) {
  const auto j = nlohmann::json::parse(Sample().ToJson());
  for (const char* key : {"seed", "seconds", "levels_passed", "highest_number", "merges", "coins_earned", "cash_earned",
                          "ads_by_kind", "lucky_draws", "failures", "tier_reached_at_s"})
    EXPECT_TRUE(j.contains(key)) << key;
  EXPECT_EQ(j["seed"], 17);
  EXPECT_EQ(j["levels_passed"], 3);
  EXPECT_EQ(j["level_passed_at_s"], nlohmann::json::array({100.0, 700.5, 1500.0}));
  EXPECT_EQ(j["seconds_per_level"], 600.0);
  EXPECT_EQ(j["merges_per_min"], 15.0);
  EXPECT_EQ(j["coins_per_hour"], 240.0);
  // Compares the written text, so the raw float sum 0.30000000000000004 would fail here.
  EXPECT_EQ(j["cash_earned"].dump(), "0.3");
  EXPECT_EQ(j["cash_per_hour"], 0.6);
  EXPECT_EQ(j["ads_by_kind"]["rewarded"], 6);
  EXPECT_EQ(j["ads_per_hour"]["interstitial"], 4.0);
  EXPECT_EQ(j["failures"]["crowding"], 2);
  EXPECT_EQ(j["tier_reached_at_s"]["100"], 1234.57);
  // A tier that was not reached keeps its key, with null for the time.
  EXPECT_TRUE(j["tier_reached_at_s"]["200"].is_null());
  EXPECT_EQ(j["samples"]["rows"].size(), 3u);
}

// Seconds and levels are both zero here. A plain division would give NaN or infinity, which the
// JSON library writes as null, and the comparisons with 0.0 would fail.
TEST(EconomyReport, Json_AnEmptyRunDividesByNothing) {
  autoplay::EconomyReport r;
  const auto j = nlohmann::json::parse(r.ToJson());
  EXPECT_EQ(j["merges_per_min"], 0.0);
  EXPECT_EQ(j["seconds_per_level"], 0.0);
  EXPECT_EQ(j["cash_per_hour"], 0.0);
  // Empty maps must still be written as objects, since a default JSON value would be null.
  EXPECT_TRUE(j["tier_reached_at_s"].is_object());
  EXPECT_TRUE(j["ads_by_kind"].is_object());
}

TEST(EconomyReport, SummaryTable_NamesEachFigure) {
  const std::string table = Sample().SummaryTable();
  for (const char* line : {"levels passed                 3 (600.0 s per level)", "merges per minute             15.00",
                           "highest number                512", "coins earned per hour         240.0",
                           "cash earned per hour          0.60", "interstitial 4.0, rewarded 12.0",
                           "failures by crowding          2", "withdrawal tier 100           reachable at 0.34 h",
                           "withdrawal tier 200           not reached (balance 200.00"})
    EXPECT_NE(table.find(line), std::string::npos) << line << "\n" << table;
}

TEST(EconomyReport, Svg_DrawsThreeLinesThroughEverySample) {
  const std::string svg = Sample().ToSvg();
  // Searching backwards from position 0 can match only at the very start, so nothing may come
  // before the tag.
  EXPECT_EQ(svg.rfind("<svg", 0), 0u);
  EXPECT_NE(svg.find("</svg>"), std::string::npos);
  size_t lines = 0;
  for (size_t at = svg.find("<polyline"); at != std::string::npos; at = svg.find("<polyline", at + 1)) {
    ++lines;
    // Skips the 8 characters of the attribute's opening, up to and including its quote.
    const size_t from = svg.find("points=\"", at) + 8;
    const std::string points = svg.substr(from, svg.find('"', from) - from);
    // Each point is an x,y pair with one comma, so three commas mean three samples.
    EXPECT_EQ(std::count(points.begin(), points.end(), ','), 3) << points;
  }
  EXPECT_EQ(lines, 3u);
  // The last sample of each line is at the right edge and, being each line's maximum, at the top.
  EXPECT_NE(svg.find("780.0,30.0"), std::string::npos);
}

// Days: each row's money in cents, the advertisements valued at the estimate, and the payout
// ratio summed over the days so far (none while nothing was earned from advertisements).
TEST(EconomyReport, Json_DayRowsSumWithdrawalsAgainstEstimatedRevenue) {
  autoplay::EconomyReport r;
  r.adRevenue = *autoplay::ParseAdRevenue("0.0200,0.0075");
  autoplay::DayRow one;
  one.day = 1;
  one.cashEarnedCents = 3123;
  one.cashOwedCents = 3123;
  autoplay::DayRow two;
  two.day = 2;
  two.cashWithdrawnCents = 101;
  two.tiersPaid = {"cash 1"};
  two.adsByKind = {{"rewarded", 40}, {"interstitial", 4}};
  autoplay::DayRow three = two;
  three.day = 3;
  three.adsByKind = {{"rewarded", 10}};
  r.days = {one, two, three};
  const auto j = nlohmann::json::parse(r.ToJson());
  ASSERT_EQ(j["days"].size(), 3u);
  EXPECT_EQ(j["days"][0]["cash_earned"].dump(), "31.23");
  EXPECT_TRUE(j["days"][0]["payout_ratio"].is_null());
  EXPECT_EQ(j["days"][1]["ad_revenue_estimate"], 0.83);
  EXPECT_EQ(j["days"][1]["tiers_paid"], nlohmann::json::array({"cash 1"}));
  EXPECT_EQ(j["days"][1]["payout_ratio"], 1.2169);  // 1.01 / 0.83
  EXPECT_EQ(j["days"][2]["payout_ratio"], 1.9612);  // 2.02 / 1.03
  EXPECT_EQ(j["totals"]["cash_withdrawn"], 2.02);
  EXPECT_EQ(j["totals"]["ad_revenue_estimate"], 1.03);
  for (const char* bad : {"0.02", "0.02,", "0.02,0.00001", "x,0.01"}) EXPECT_FALSE(autoplay::ParseAdRevenue(bad)) << bad;
  EXPECT_NE(r.ToSvg().find("payout ratio"), std::string::npos);
}

}  // namespace
