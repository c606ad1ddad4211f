// The built-in player end to end: quaro --headless --fast --autoplay against a real local game
// server whose amounts are fixed, so a run depends on nothing but its seed and the build.
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <map>

#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "runtime/services/SqliteKeyValueStore.h"
#include "tests/apps/QuaroProcess.h"
#include "tests/support/BandedEconomy.h"

namespace {
namespace fs = std::filesystem;
using apptest::GameProcess;
using apptest::ReadFile;
using apptest::ServerProcess;

// The built-in economy with every amount band narrowed to its lower end: the server's draws no
// longer change what a player is paid.
std::string FixedEconomy() {
  const char* source = std::getenv("QUARO_SOURCE_DIR");
  auto economy = nlohmann::json::parse(ReadFile(fs::path(source ? source : ".") / "server/economy/default.json"));
  for (const char* bands : {"mergeDirect", "mergeOffer", "luckyDraw"})
    for (auto& band : economy[bands]) band["max"] = band["min"];
  return economy.dump();
}

class AutoplayRun : public ::testing::Test {
protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quaro-autoplay-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    _dir = pattern;
    std::ofstream(_dir / "economy.json") << FixedEconomy();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(_dir, ignored);
  }

  struct Run {
    int exitCode = -1;
    std::string report, output, svg;
  };
  // One player from scratch: a fresh server and a fresh data folder.
  Run Play(const std::string& name, uint64_t seed, double seconds) {
    Run run;
    std::string error;
    auto server = ServerProcess::Start(_dir / name / "server", &error,
                                       {"--economy", (_dir / "economy.json").string(), "--rate-limit", "0", "--test-clock"});
    EXPECT_NE(server, nullptr) << error;
    if (!server) return run;
    const fs::path report = _dir / name / "report.json", svg = _dir / name / "report.svg";
    GameProcess game({"--headless", "--fast", "--autoplay", "--seconds", std::to_string(seconds), "--seed",
                      std::to_string(seed), "--server", server->BaseUrl(), "--data-dir", (_dir / name / "data").string(),
                      "--country", "US", "--report", report.string(), "--report-svg", svg.string()},
                     _dir / name / "out.txt");
    run.exitCode = game.Wait(std::chrono::seconds(240));
    run.report = ReadFile(report);
    run.svg = ReadFile(svg);
    run.output = ReadFile(_dir / name / "out.txt");
    return run;
  }

  fs::path _dir;
};

TEST_F(AutoplayRun, PlaysTheBoardThroughTheDragControlAndTheSameSeedGivesTheSameReport) {
  const Run a = Play("a", 5, 240);
  const Run b = Play("b", 5, 240);
  const Run c = Play("c", 6, 240);
  ASSERT_EQ(a.exitCode, 0) << a.output;
  ASSERT_EQ(b.exitCode, 0) << b.output;
  ASSERT_EQ(c.exitCode, 0) << c.output;
  EXPECT_EQ(a.report, b.report);
  EXPECT_EQ(a.svg, b.svg);
  // Another seed plays another game.
  EXPECT_NE(a.report, c.report);

  const auto j = nlohmann::json::parse(a.report, nullptr, false);
  ASSERT_TRUE(j.is_object()) << a.report;
  for (const char* key : {"seed", "seconds", "levels_passed", "highest_number", "merges", "coins_earned", "cash_earned",
                          "ads_by_kind", "lucky_draws", "failures", "tier_reached_at_s"})
    EXPECT_TRUE(j.contains(key)) << key;
  EXPECT_EQ(j["seed"], 5);
  EXPECT_NEAR(j["seconds"].get<double>(), 240, 0.1);
  // It really played: every launch is a drag and release on the control area.
  EXPECT_GE(j["launches"].get<int>(), 40);
  EXPECT_GE(j["merges"].get<int>(), 30);
  EXPECT_GE(j["highest_number"].get<int>(), 64);
  // What the player heard (no sound device here: the effects that began, as the report counts
  // them): one merge sound per merge, one start sound per launch, the building falling once per
  // level passed, and a combo sound only on a merge.
  const auto& sounds = j["sounds_heard"];
  ASSERT_TRUE(sounds.is_object()) << a.report;
  EXPECT_EQ(sounds.value("Car_Merge", -1), j["merges"].get<int>());
  EXPECT_EQ(sounds.value("Car_Go", -1), j["launches"].get<int>());
  EXPECT_EQ(sounds.value("Build_Destroy", 0), j["levels_passed"].get<int>());
  int combos = 0;
  for (const char* combo : {"combo_1", "combo_2", "combo_3", "combo_4"}) combos += sounds.value(combo, 0);
  EXPECT_GT(combos, 0);
  EXPECT_LE(combos, j["merges"].get<int>());
  // The summary table went to standard output.
  EXPECT_NE(a.output.find("merges per minute"), std::string::npos) << a.output;
  EXPECT_NE(a.svg.find("<polyline"), std::string::npos);
}

// A fast run's days pass on the game's calendar, and the server, started with its test clock,
// counts login days and account age on the same calendar: the player meets a tier and withdraws
// for real. Here the first tier asks for 35.00, player level 2, two login days and a day of
// account age, and a day of play lasts three minutes.
TEST_F(AutoplayRun, OnTheGamesCalendarTheServerSeesTheDaysPassAndAWithdrawalIsPaidOut) {
  auto economy = nlohmann::json::parse(testsupport::kBandedEconomy);
  economy["cashTiers"][0] = {{"target", "100"}, {"minBalance", "35.00"}, {"loginDays", 2}, {"level", 2},
                             {"limit", 1}, {"tag", 1}, {"minAccountHours", 24}};
  std::ofstream(_dir / "easy.json") << economy.dump();
  std::string error;
  auto server = ServerProcess::Start(_dir / "w" / "server", &error,
                                     {"--economy", (_dir / "easy.json").string(), "--rate-limit", "0", "--test-clock"});
  ASSERT_NE(server, nullptr) << error;
  const fs::path data = _dir / "w" / "data", report = _dir / "w" / "report.json";
  GameProcess game({"--headless", "--fast", "--autoplay", "--seconds", "900", "--seed", "2", "--day-minutes", "3",
                    "--server", server->BaseUrl(), "--data-dir", data.string(), "--country", "US", "--report",
                    report.string()},
                   _dir / "w" / "out.txt");
  ASSERT_EQ(game.Wait(std::chrono::seconds(240)), 0) << ReadFile(_dir / "w" / "out.txt");
  const auto j = nlohmann::json::parse(ReadFile(report), nullptr, false);
  ASSERT_TRUE(j.is_object());
  EXPECT_GT(j["cash_withdrawn"].get<double>(), 0) << j.dump();

  auto store = runtime::SqliteKeyValueStore::Open((data / "PlayerData.db").string());
  ASSERT_TRUE(store);
  const auto record = nlohmann::json::parse(store->GetString("UserData"), nullptr, false);
  const std::string uuid = record.value("UUId", "");
  ASSERT_FALSE(uuid.empty());

  // The server's pending payouts of this player, and when it made them.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((_dir / "w" / "server" / "server.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* query = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "select amount_cents, created_ms from payouts where player_uuid = ? and "
                               "tier_kind = 'cash' and state = 'pending'",
                               -1, &query, nullptr),
            SQLITE_OK);
  sqlite3_bind_text(query, 1, uuid.c_str(), -1, SQLITE_TRANSIENT);
  std::vector<std::pair<int64_t, int64_t>> payouts;
  while (sqlite3_step(query) == SQLITE_ROW) payouts.emplace_back(sqlite3_column_int64(query, 0), sqlite3_column_int64(query, 1));
  sqlite3_finalize(query);
  sqlite3_close(db);
  ASSERT_EQ(payouts.size(), 1u) << "the first tier pays once";
  EXPECT_GE(payouts[0].first, 3500);
  // Made on the game's second day of play or later (the calendar starts 2 March 2026, 09:00), not
  // on the machine's date: days that passed only in the game.
  const int64_t secondMorningMs = 1772528400000;
  EXPECT_GE(payouts[0].second, secondMorningMs);
  EXPECT_LT(payouts[0].second, secondMorningMs + 10 * 86400000LL);
}

// The day-by-day report as scripts/report makes it (three days of ten minutes): each day's row
// holds the money the server's ledger booked on that day of the game's calendar, the tiers its
// payouts went through, and the advertisements valued at the economy file's estimates.
TEST_F(AutoplayRun, TheReportsDaysAgreeWithTheServersLedger) {
  const char* sourceDir = std::getenv("QUARO_SOURCE_DIR");
  const fs::path source = sourceDir ? sourceDir : ".";
  const fs::path out = _dir / "days", keep = _dir / "keep", printed = _dir / "report.txt";
  const std::string command = "QUARO_BUILD_DIR='" + std::string(QUARO_BUILD_DIR) + "' '" +
                              (source / "scripts/report").string() +
                              "' --no-build --days 3 --minutes-a-day 10 --seeds 7 --jobs 1 --out '" + out.string() +
                              "' --keep '" + keep.string() + "' > '" + printed.string() + "' 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status)) << ReadFile(printed);
  // 3: ran, but three days cannot meet the thirty-day targets; either way the table is printed.
  ASSERT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3) << ReadFile(printed);
  EXPECT_NE(ReadFile(printed).find("| payout ratio <= 0.5 every day |"), std::string::npos) << ReadFile(printed);

  const auto report = nlohmann::json::parse(ReadFile(out / "seed-7.json"), nullptr, false);
  ASSERT_TRUE(report.is_object());
  const auto& days = report["days"];
  ASSERT_EQ(days.size(), 3u) << report.dump();
  EXPECT_EQ(report["seed"], 7);
  EXPECT_GT(report["max_player_level"].get<int>(), 1);

  // The ledger and the payouts, by day of the game's calendar (which starts 2 March 2026, 09:00).
  const int64_t firstMorningMs = 1772442000000;
  auto dayOf = [&](int64_t ms) { return static_cast<int>((ms - firstMorningMs) / 86400000); };
  std::map<int, int64_t> earned, withdrawn, owed;
  std::map<int, std::vector<std::string>> paid;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2((keep / "seed-7" / "server.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "select kind, amount_cents, balance_cents, created_ms from ledger order by id", -1, &q,
                               nullptr),
            SQLITE_OK);
  int64_t balance = 0;
  int lastDay = 0;
  while (sqlite3_step(q) == SQLITE_ROW) {
    const std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    const int64_t amount = sqlite3_column_int64(q, 1);
    const int day = dayOf(sqlite3_column_int64(q, 3));
    ASSERT_GE(day, lastDay);
    for (; lastDay < day; ++lastDay) owed[lastDay] = balance;
    balance = sqlite3_column_int64(q, 2);
    if (kind == "payout")
      withdrawn[day] -= amount;
    else if (amount > 0)
      earned[day] += amount;
  }
  for (; lastDay < 3; ++lastDay) owed[lastDay] = balance;
  sqlite3_finalize(q);
  ASSERT_EQ(sqlite3_prepare_v2(db, "select tier_kind, target, created_ms from payouts order by id", -1, &q, nullptr),
            SQLITE_OK);
  while (sqlite3_step(q) == SQLITE_ROW) {
    const std::string kind = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    paid[dayOf(sqlite3_column_int64(q, 2))].push_back((kind == "car" ? "cars " : "cash ") +
                                                      std::string(reinterpret_cast<const char*>(sqlite3_column_text(q, 1))));
  }
  sqlite3_finalize(q);
  sqlite3_close(db);

  const auto economy = nlohmann::json::parse(ReadFile(source / "server/economy/default.json"));
  const double rewardedValue = std::stod(economy["adRevenue"]["default"]["rewarded"].get<std::string>());
  const double interstitialValue = std::stod(economy["adRevenue"]["default"]["interstitial"].get<std::string>());
  auto cents = [](const nlohmann::json& v) { return std::llround(v.get<double>() * 100.0); };
  double revenueSum = 0, withdrawnSum = 0;
  for (int d = 0; d < 3; ++d) {
    const auto& row = days[static_cast<size_t>(d)];
    SCOPED_TRACE("day " + std::to_string(d + 1) + ": " + row.dump());
    EXPECT_EQ(row["day"], d + 1);
    EXPECT_GT(earned[d], 0);
    EXPECT_EQ(cents(row["cash_earned"]), earned[d]);
    EXPECT_EQ(cents(row["cash_withdrawn"]), withdrawn[d]);
    EXPECT_EQ(cents(row["cash_owed"]), owed[d]);
    auto rowPaid = row["tiers_paid"].get<std::vector<std::string>>();
    std::sort(rowPaid.begin(), rowPaid.end());
    std::sort(paid[d].begin(), paid[d].end());
    EXPECT_EQ(rowPaid, paid[d]);
    const double revenue = row["ads_by_kind"].value("rewarded", 0) * rewardedValue +
                           row["ads_by_kind"].value("interstitial", 0) * interstitialValue;
    EXPECT_GT(revenue, 0);
    EXPECT_NEAR(row["ad_revenue_estimate"].get<double>(), revenue, 1e-9);
    revenueSum += revenue;
    withdrawnSum += static_cast<double>(withdrawn[d]) / 100.0;
    EXPECT_NEAR(row["payout_ratio"].get<double>(), withdrawnSum / revenueSum, 1e-4);
    EXPECT_GE(row["player_level"].get<int>(), d == 0 ? 2 : days[static_cast<size_t>(d - 1)]["player_level"].get<int>());
  }
  EXPECT_EQ(cents(report["totals"]["cash_withdrawn"]), withdrawn[0] + withdrawn[1] + withdrawn[2]);
  EXPECT_NE(ReadFile(out / "seed-7.svg").find("payout ratio"), std::string::npos);
}

}  // namespace
