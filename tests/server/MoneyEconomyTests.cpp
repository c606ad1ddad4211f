/*
 * Checks the conversion between decimal text and whole cents, and the loading of economy settings
 * from JSON. A load yields either an economy or an error text, so the tests assert on `economy`
 * before they dereference it. Several tests compare a loaded or shipped table with
 * DefaultEconomy(), which makes a change on one side alone fail. Tests that read shipped files
 * find the source tree through QUARO_SOURCE_DIR, or the compiled-in QUARO_SOURCE_TOP when that is
 * unset.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <limits>

#include <nlohmann/json.hpp>

#include "server/Economy.h"
#include "server/Money.h"
#include "tests/server/ServerProcess.h"

namespace server {
namespace {

// Refused text gives nullopt rather than 0, so "" and "0" stay distinct. A point needs digits on
// both sides and at most two after it; a single decimal counts tens of cents, so "12.5" is 1250.
TEST(Money, ParseMoney_ReadsDecimalTextAsCents) {
  const struct {
    const char* text;
    std::optional<Cents> cents;
  } cases[] = {
      {"12", 1200},      {"12.5", 1250},    {"12.50", 1250},   {"0.01", 1},        {"-0.05", -5},
      {"0", 0},          {"", std::nullopt}, {"-", std::nullopt}, {"1.", std::nullopt}, {".5", std::nullopt},
      {"1.234", std::nullopt}, {"1,5", std::nullopt}, {"1e3", std::nullopt}, {" 1", std::nullopt},
      {"1.5x", std::nullopt},  {"--1", std::nullopt}, {"9999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMoney(c.text), c.cents) << c.text;
}

TEST(Money, FormatMoney_AlwaysTwoDecimals) {
  EXPECT_EQ(FormatMoney(0), "0.00");
  EXPECT_EQ(FormatMoney(5), "0.05");
  EXPECT_EQ(FormatMoney(1250), "12.50");
  // The whole part of -5 cents is 0 and carries no sign, so the minus has to come from the amount
  // itself.
  EXPECT_EQ(FormatMoney(-5), "-0.05");
  EXPECT_EQ(FormatMoney(-1250), "-12.50");
  // The smallest value has no positive counterpart in its type, so formatting must not rely on
  // negating it.
  EXPECT_EQ(FormatMoney(std::numeric_limits<Cents>::min()), "-92233720368547758.08");
  for (Cents c : {0LL, 1LL, 99LL, 100LL, 123456789LL, -42LL}) EXPECT_EQ(ParseMoney(FormatMoney(c)), c);
}

TEST(Economy, ShippedDefaultFile_EqualsTheBuiltInDefaults) {
  const char* source = std::getenv("QUARO_SOURCE_DIR");
  const std::string top = source ? source : QUARO_SOURCE_TOP;
  const EconomyLoad load = LoadEconomyFile(top + "/server/economy/default.json");
  ASSERT_TRUE(load.economy) << load.error;
  EXPECT_TRUE(*load.economy == DefaultEconomy());
  // The game's own configuration defaults.
  const auto& c = load.economy->config;
  // These values are written out here so that changing the file and the built-in defaults together
  // still fails.
  EXPECT_EQ(c.CoinInitCount, 50);
  EXPECT_EQ(c.LDCfg, "0_11|1_33|2_33|4_22");
  EXPECT_EQ(c.AdData, "0-20_5_5|21-60_5_4|61-150_4_3|151-*_3_3");
  EXPECT_EQ(c.KS, "");
  EXPECT_EQ(c.BID, "1");
}

TEST(Economy, ClaimsLevelTable_FollowsTheGamesLevelTable) {
  // The withdrawal's level check adds up the experience of each level the player left; a table
  // that drifted from the game's would refuse honest players or let claims through.
  const char* source = std::getenv("QUARO_SOURCE_DIR");
  const std::string top = source ? source : QUARO_SOURCE_TOP;
  std::ifstream in(top + "/content/tables/level_exp.json");
  ASSERT_TRUE(in) << "content/tables/level_exp.json";
  // With exceptions off, bad JSON gives a discarded value, which the is_object check below turns
  // into a test failure.
  const nlohmann::json table = nlohmann::json::parse(in, nullptr, false);
  ASSERT_TRUE(table.is_object() && table.contains("list"));
  std::vector<std::int32_t> game;
  // Row order matters: levelExp holds the experience from level 2 upwards, in the order of the
  // file, and level 1 has no entry.
  for (const auto& row : table["list"])
    if (row.at("level").get<int>() >= 2) game.push_back(row.at("exp").get<std::int32_t>());
  ASSERT_FALSE(game.empty());
  EXPECT_EQ(DefaultEconomy().claims.levelExp, game);
}

TEST(Economy, PartialFile_KeepsDefaultsForMissingKeys) {
  const EconomyLoad load = ParseEconomy(R"({"newPlayerReward": "12.34", "config": {"Merge1": 9}})");
  ASSERT_TRUE(load.economy) << load.error;
  // Only two fields change, so comparing the whole economy also shows that the other config keys
  // kept their defaults beside Merge1.
  Economy expected = DefaultEconomy();
  expected.newPlayerReward = 1234;
  expected.config.Merge1 = 9;
  EXPECT_TRUE(*load.economy == expected);
}

TEST(Economy, MalformedFiles_AreRefusedNamingTheKey) {
  // `mentions` is the path of the offending key, with an index inside lists. With bands below
  // 5.00, then 4.00, then open, the error names mergeDirect[1], because limits must rise. A lone
  // band with a limit is refused too, as it leaves higher balances uncovered.
  const struct {
    const char* text;
    const char* mentions;
  } cases[] = {
      {"{", "not valid JSON"},
      {"[]", "must be an object"},
      {R"({"newPlayerRewrd": "1.00"})", "newPlayerRewrd"},
      {R"({"newPlayerReward": 1.5})", "newPlayerReward"},
      {R"({"newPlayerReward": "1.005"})", "newPlayerReward"},
      {R"({"newPlayerReward": "-1.00"})", "newPlayerReward"},
      {R"({"config": {"Merge1": "5"}})", "config.Merge1"},
      {R"({"config": {"LDCfg": "0_11|0_3"}})", "config.LDCfg"},
      {R"({"config": {"AdData": "0-20_5"}})", "config.AdData"},
      {R"({"mergeDirect": []})", "mergeDirect"},
      {R"({"mergeDirect": [{"below": "5.00", "min": "0.01", "max": "0.02"}]})", "mergeDirect[0]"},
      {R"({"mergeDirect": [{"min": "0.05", "max": "0.01"}]})", "mergeDirect[0]"},
      {R"({"mergeDirect": [{"below": "5.00", "min": "0.01", "max": "0.02"}, {"below": "4.00", "min": "0.01", "max": "0.02"}, {"min": "0.01", "max": "0.01"}]})",
       "mergeDirect[1]"},
      {R"({"cashTiers": []})", "cashTiers"},
      {R"({"cashTiers": [{"target": "1"}]})", "cashTiers[0]"},
      {R"({"cashTiers": [{"target": "1", "minBalance": "1.00", "loginDays": -1}]})", "cashTiers[0].loginDays"},
      {R"({"carTiers": [{"target": "1", "cars2048": 1, "colour": 2}]})", "carTiers[0].colour"},
      {R"({"offerAdMultiplier": 0})", "offerAdMultiplier"},
      {R"({"adRevenue": {"default": {"rewarded": "0.00001", "interstitial": "0"}}})", "adRevenue.default.rewarded"},
      {R"({"adRevenue": {"default": {"rewarded": "-0.01", "interstitial": "0"}}})", "adRevenue.default.rewarded"},
      {R"({"adRevenue": {"default": {"rewarded": "0.01"}}})", "adRevenue.default"},
      {R"({"adRevenue": {"byCountry": {"usa": {"rewarded": "0.01", "interstitial": "0.01"}}}})",
       "adRevenue.byCountry.usa"},
      {R"({"adRevenue": {"perCountry": {}}})", "adRevenue.perCountry"},
  };
  for (const auto& c : cases) {
    const EconomyLoad load = ParseEconomy(c.text);
    EXPECT_FALSE(load.economy) << c.text;
    EXPECT_NE(load.error.find(c.mentions), std::string::npos) << c.text << " gave: " << load.error;
  }
}

// An advertisement earns a fraction of a cent: estimates keep four decimals, by country with a
// default for the others.
TEST(Economy, AdRevenue_ByCountryWithADefault) {
  const EconomyLoad load = ParseEconomy(
      R"({"adRevenue": {"default": {"rewarded": "0.0150", "interstitial": "0.006"},
                        "byCountry": {"BR": {"rewarded": "0.0041", "interstitial": "2"}}, "reasoning": "a note"}})");
  ASSERT_TRUE(load.economy) << load.error;
  const AdRevenueTable& t = load.economy->adRevenue;
  // US has no entry and gets the default. Amounts are in ten-thousandths, so "0.0150" is 150 and
  // "2" is 20000.
  EXPECT_EQ(t.For("US"), (AdRevenue{150, 60}));
  EXPECT_EQ(t.For("BR"), (AdRevenue{41, 20000}));
  EXPECT_EQ(ParseRevenue("12"), 120000);
  EXPECT_EQ(ParseRevenue("0.5"), 5000);
  for (const char* bad : {"", ".5", "1.", "1.23456", "1,5", " 1", "1e3"}) EXPECT_FALSE(ParseRevenue(bad)) << bad;
}

TEST(Economy, PickAmount_UsesTheBandOfTheBalance) {
  const std::vector<AmountBand> bands = {{5000, 50, 100}, {8000, 10, 30}, {std::nullopt, 1, 1}};
  const struct {
    Cents balance;
    std::uint64_t random;
    Cents amount;
  } cases[] = {
      {0, 0, 50},     {0, 50, 100},    {4999, 51, 50},  {5000, 0, 10},
      {7999, 20, 30}, {8000, 12345, 1}, {1000000, 7, 1},
  };
  // A band's limit is exclusive: 4999 uses the first band and 5000 the second. The random number
  // wraps over the inclusive range, so the 51 amounts from 50 to 100 map 50 to 100 and 51 back to
  // 50.
  for (const auto& c : cases) EXPECT_EQ(PickAmount(bands, c.balance, c.random), c.amount) << c.balance;
  EXPECT_EQ(PickAmount({}, 0, 3), 0);
}

}  // namespace
}  // namespace server
