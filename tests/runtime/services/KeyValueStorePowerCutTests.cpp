// The player's store under power cuts: a file layer beneath SQLite forgets whatever was not
// synced when the power goes. Over three game sessions of saves (the second long enough for the
// log to be copied into the database file while the game runs), the power goes at many points;
// after each cut the store must open without being set aside, holding the last save it
// acknowledged, whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "TempDir.h"
#include "runtime/core/Log.h"
#include "runtime/services/SqliteKeyValueStore.h"
#include "tests/support/PowerCutVfs.h"

namespace fs = std::filesystem;
using runtime::SqliteKeyValueStore;

namespace {

// Saves per session. The second one writes enough for the log to reach the size at which SQLite
// copies it into the database file; each session ends by closing the store, which copies too.
constexpr int kSessions[] = {20, 130, 10};

// A record of several pages whose every byte depends on its version, so a record put together
// from pages of two saves never equals any save.
std::string Record(int version) {
  std::string filler(30000, static_cast<char>('a' + version % 26));
  for (std::size_t i = 0; i < filler.size(); i += 97) filler[i] = static_cast<char>('0' + (version / 26) % 10);
  return "{\"Version\":" + std::to_string(version) + ",\"Pad\":\"" + filler + "\"}";
}

struct Outcome {
  int acknowledged = 0;  // the version of the last save SetString confirmed (0: none)
  int attempted = 0;     // the last version a save was tried with
};

// Plays the sessions until a save fails or the power is off (the game has stopped with the
// machine).
Outcome PlaySessions(const fs::path& path) {
  Outcome outcome;
  int version = 0;
  for (const int saves : kSessions) {
    if (quarotest::PowerCutVfs::Get().PowerIsOff()) return outcome;
    auto store = SqliteKeyValueStore::Open(path.string());
    if (!store) return outcome;
    for (int i = 0; i < saves; ++i) {
      outcome.attempted = ++version;
      if (!store->SetString("UserData", Record(version))) return outcome;
      outcome.acknowledged = version;
      // A second key changes now and then, as the settings do.
      if (i % 16 == 0 && !store->SetString("Settings", "{\"Music\":" + std::to_string(version % 2) + "}")) return outcome;
    }
  }
  return outcome;
}

struct CutCase {
  const char* name;
  bool torn;  // part of the unsynced writes reach the disk, the rest are lost
};
void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class PlayerStorePowerCut : public ::testing::TestWithParam<CutCase> {
 protected:
  servicestest::TempDir dir;
  quarotest::PowerCutScope power;
};

TEST_P(PlayerStorePowerCut, TheLastAcknowledgedSaveSurvivesWhole_AndTheStoreOpensCleanly) {
  const fs::path whole = dir.Path() / "whole" / "store.db";
  ASSERT_EQ(PlaySessions(whole).acknowledged, 20 + 130 + 10);
  const std::int64_t operations = power->Operations();
  // The database file is written only when the log is copied into it.
  std::vector<std::pair<std::int64_t, std::int64_t>> copies;  // first and last write of each
  for (const std::int64_t op : power->WritesOf(whole.string())) {
    if (copies.empty() || op - copies.back().second > 4)
      copies.emplace_back(op, op);
    else
      copies.back().second = op;
  }
  ASSERT_GE(copies.size(), 4u) << "the sessions should copy the log into the file at least four times";

  std::vector<std::int64_t> cuts;
  for (const auto& [first, last] : copies)
    for (const std::int64_t at : {first - 1, first, (first + last) / 2, last, last + 1, last + 2, last + 3, last + 5})
      if (at > 0 && at <= operations) cuts.push_back(at);
  constexpr int kSpread = 60;
  for (int i = 1; i <= kSpread; ++i) cuts.push_back(operations * i / kSpread);

  int cutsMidSave = 0;
  for (std::size_t n = 0; n < cuts.size(); ++n) {
    const std::int64_t at = cuts[n];
    SCOPED_TRACE("power cut at operation " + std::to_string(at) + " of " + std::to_string(operations));
    power->PowerOn();
    const fs::path path = dir.Path() / ("cut-" + std::to_string(n)) / "store.db";
    power->CutAt(at, GetParam().torn, static_cast<std::uint32_t>(n + 1));
    Outcome outcome;
    {
      runtime::Log::Capture quiet;  // the failed saves log their lines
      outcome = PlaySessions(path);
    }
    ASSERT_TRUE(power->PowerIsOff());
    power->PowerOn();

    runtime::Log::Capture capture;
    auto store = SqliteKeyValueStore::Open(path.string());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->MovedAsidePath(), "") << (capture.Errors().empty() ? "" : capture.Errors()[0]);
    EXPECT_TRUE(capture.Errors().empty());
    const std::string value = store->GetString("UserData");
    const std::string acknowledged = outcome.acknowledged ? Record(outcome.acknowledged) : "";
    // The save under way when the power went may have reached the disk whole, never in part.
    const bool acceptable = value == acknowledged || (GetParam().torn && value == Record(outcome.attempted));
    EXPECT_TRUE(acceptable) << "after save " << outcome.acknowledged << " was acknowledged the store holds "
                            << (value.empty() ? std::string("nothing") : value.substr(0, 16) + "…");
    cutsMidSave += outcome.attempted > outcome.acknowledged;
    store.reset();
    fs::remove_all(path.parent_path());
    if (HasFailure()) return;
  }
  EXPECT_GE(cutsMidSave, static_cast<int>(cuts.size()) / 2);
}

// A disk that fails while the game opens the store says nothing about the file: the player's
// file stays where it is, the open fails with one error, and once the disk works again the
// last save is there, rather than a fresh store with the save hidden beside it.
TEST(PlayerStoreDiskFailure, AFailingDiskAtOpenLeavesTheFileInPlace) {
  servicestest::TempDir dir;
  quarotest::PowerCutScope power;
  const fs::path path = dir.Path() / "store.db";
  {
    auto store = SqliteKeyValueStore::Open(path.string());
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->SetString("UserData", Record(7)));
  }
  power->CutNow();
  {
    runtime::Log::Capture capture;
    EXPECT_FALSE(SqliteKeyValueStore::Open(path.string()));
    EXPECT_EQ(capture.Errors().size(), 1u);
  }
  power->PowerOn();
  for (const auto& entry : fs::directory_iterator(dir.Path()))
    EXPECT_EQ(entry.path().filename().string().find(".damaged"), std::string::npos) << entry.path();
  runtime::Log::Capture capture;
  auto store = SqliteKeyValueStore::Open(path.string());
  ASSERT_TRUE(store);
  EXPECT_EQ(store->MovedAsidePath(), "");
  EXPECT_EQ(store->GetString("UserData"), Record(7));
  EXPECT_TRUE(capture.Errors().empty());
}

INSTANTIATE_TEST_SUITE_P(Cuts, PlayerStorePowerCut,
                         ::testing::Values(CutCase{"UnsyncedWritesLost", false}, CutCase{"UnsyncedWritesTorn", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
