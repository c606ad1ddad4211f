// The built-in player end to end: quaro --headless --fast --autoplay against a real local game
// server whose amounts are fixed, so a run depends on nothing but its seed and the build.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "runtime/services/SqliteKeyValueStore.h"
#include "tests/apps/QuaroProcess.h"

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
  const char* source = std::getenv("QUARO_SOURCE_DIR");
  auto economy = nlohmann::json::parse(ReadFile(fs::path(source ? source : ".") / "server/economy/default.json"));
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

}  // namespace
