// A damaged player store on the device: the player stays the same player (their record, and the
// id the game server knows them by) whenever the record can still be read from the file; only
// when it cannot does the game start as on a first start.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/core/Log.h"
#include "tests/game/profile/ProfileFixture.h"
#include "tests/support/SqlitePages.h"

namespace profiletest {
namespace {

TEST_F(ProfileTest, DamagedStore_KeepsThePlayerWhileTheirRecordCanBeRead) {
  const struct {
    const char* name;
    const char* damaged;  // the store's b-tree whose first page gets 4 KiB of noise
    bool kept;
  } cases[] = {
      {"IndexPage", "index", true},
      {"TablePage", "table", false},
  };
  const std::string path = _dir / "store.db";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    Start();
    Record().UUId = "server-id-42";
    Record().Coin = 777;
    ASSERT_TRUE(User().SaveData());
    NewRun();  // the run ends; its store is closed
    ASSERT_TRUE(quarotest::NoiseOverPage(path, quarotest::RootPage(path, "kv", c.damaged)));

    runtime::Log::Capture capture;
    auto& user = Start();
    EXPECT_EQ(user.IsFirstGame, !c.kept);
    EXPECT_EQ(Record().UUId, c.kept ? "server-id-42" : "device-id-7");
    EXPECT_EQ(Record().Coin, c.kept ? 777 : 0);
    EXPECT_TRUE(capture.Contains("damaged"));
    NewRun();
  }
}

}  // namespace
}  // namespace profiletest
