// The writer is killed with SIGKILL at random moments while it saves; every time, the store must
// hold one complete value at least as new as the last one whose save had returned, and the
// database must pass SQLite's integrity check.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "CrashValue.h"
#include "TempDir.h"
#include "runtime/core/Log.h"
#include "runtime/services/SqliteKeyValueStore.h"

namespace {

std::string IntegrityCheck(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return "cannot open";
  }
  std::string result;
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK) {
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      if (!result.empty()) result += "; ";
      result += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
  } else {
    result = sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return result;
}

// The last sequence number the writer reported as saved, given everything it printed.
std::uint64_t LastAcknowledged(const std::string& output, std::uint64_t fallback) {
  std::istringstream lines(output);
  std::uint64_t last = fallback;
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty()) last = std::stoull(line);
  }
  return last;
}

TEST(KeyValueStoreCrash, WriterKilledAtRandomMoments_AlwaysLeavesOneCompleteRecentValue) {
  servicestest::TempDir dir;
  const std::string path = (dir.Path() / "store.db").string();
  // A fixed seed: a failure can be replayed with the same kill moments.
  std::mt19937_64 moments(20261222);
  std::uint64_t stored = 0;  // sequence number in the store; 0: nothing yet
  std::uint64_t totalAcknowledged = 0;

  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto writer = servicestest::ChildProcess::Spawn({QUARO_CRASH_WRITER, path, std::to_string(stored + 1)});
    ASSERT_TRUE(writer);
    // Kill anywhere from before the first write up to well into a run of writes.
    std::this_thread::sleep_for(std::chrono::microseconds(moments() % 120000));
    writer->Kill(SIGKILL);
    const int status = writer->Wait();
    const std::string output = writer->ReadToEnd();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer stopped by itself (status " << status << ")";
    const std::uint64_t acknowledged = LastAcknowledged(output, stored);
    totalAcknowledged += acknowledged - stored;

    if (stored == 0 && !std::filesystem::exists(path)) {
      // Killed before it even made the file (a busy machine starts processes slowly).
      ASSERT_EQ(acknowledged, 0u);
      continue;
    }
    ASSERT_EQ(IntegrityCheck(path), "ok");
    runtime::Log::Capture capture;
    auto store = runtime::SqliteKeyValueStore::Open(path);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->MovedAsidePath(), "");
    EXPECT_TRUE(capture.Errors().empty());
    const std::string value = store->GetString("value");
    if (value.empty()) {
      // Killed before anything was ever saved.
      ASSERT_EQ(acknowledged, 0u);
      continue;
    }
    const auto seq = servicestest::ParseCrashValue(value);
    ASSERT_TRUE(seq) << "torn value of " << value.size() << " bytes";
    // Every save that returned is there; at most the one under way when the kill came is newer.
    EXPECT_GE(*seq, acknowledged);
    EXPECT_LE(*seq, acknowledged + 1);
    stored = *seq;
  }
  // The kills must have hit writers that were saving, or the test proved nothing.
  EXPECT_GT(totalAcknowledged, 20u);
}

}  // namespace
