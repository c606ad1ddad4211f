// Faults an operator meets in production: a database restarted under an idle server, a database
// that answers reads but takes no writes, and how often /healthz may cost a write.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "server/HealthCheck.h"
#include "tests/server/GameClient.h"
#include "tests/server/PostgresCluster.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/MissingPart.h"

namespace servertest {
namespace {

using Clock = std::chrono::steady_clock;

// Polls /healthz until it answers `status`, for up to `seconds`.
bool HealthBecomes(int port, long status, double seconds) {
  const auto until = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < until) {
    if (HttpGet(port, "/healthz").status == status) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// After PostgreSQL restarts, every pooled connection of an idle server is dead, and each is
// found out only by the next statement sent on it. That request must not fail for it.
TEST(ServerFaults, AfterAPostgresRestart_TheNextRequestsSucceedOnFreshConnections) {
  std::string why;
  PostgresCluster* cluster = PostgresCluster::Shared(&why);
  if (cluster == nullptr) QUARO_MISSING_PART("PostgreSQL run skipped: " << why);
  const std::string db = cluster->NewDatabase();
  ASSERT_FALSE(db.empty());
  TempDir dir;
  std::string error;
  auto server = ServerProcess::Start({"--db", db, "--db-connections", "16", "--rate-limit", "0", "--payout-key",
                                      dir.File("payout.key"), "--access-log", "off"},
                                     &error);
  ASSERT_TRUE(server) << error;
  GameClient game(server->port());
  ASSERT_TRUE(game.Register());
  ASSERT_EQ(GameClient::Code(game.Call("/pop/newer/draw")), "SUC-ERR");

  ASSERT_TRUE(cluster->Restart());
  // More requests than pooled connections, one after another, so each meets a dead one.
  for (int i = 0; i < 24; ++i) {
    const HttpReply reply = game.Call("/pop/award/action");
    EXPECT_EQ(GameClient::Code(reply), "SUC-ERR") << "request " << i << ": " << reply.status << " " << reply.body;
  }
  EXPECT_EQ(HttpGet(server->port(), "/healthz").status, 200);
}

// A database that still answers reads but commits no change (here: made read-only) fails every
// credit; /healthz must say so, and say so no longer once writes go through again.
TEST(ServerFaults, Healthz_Is503WhileTheDatabaseTakesNoWrites_Postgres) {
  std::string why;
  PostgresCluster* cluster = PostgresCluster::Shared(&why);
  if (cluster == nullptr) QUARO_MISSING_PART("PostgreSQL run skipped: " << why);
  const std::string db = cluster->NewDatabase();
  ASSERT_FALSE(db.empty());
  const std::string name = db.substr(db.rfind('/') + 1);
  TempDir dir;
  std::string error;
  auto server = ServerProcess::Start({"--db", db, "--db-connections", "2", "--rate-limit", "0", "--payout-key",
                                      dir.File("payout.key"), "--access-log", "off"},
                                     &error);
  ASSERT_TRUE(server) << error;
  GameClient game(server->port());
  ASSERT_TRUE(game.Register());
  ASSERT_EQ(HttpGet(server->port(), "/healthz").status, 200);

  const std::string cut = "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name + "'";
  ASSERT_EQ(cluster->Exec("postgres", "ALTER DATABASE " + name + " SET default_transaction_read_only = on"), "");
  ASSERT_EQ(cluster->Exec("postgres", cut), "");
  EXPECT_EQ(game.Call("/pop/award/action").status, 500);  // every change fails
  EXPECT_TRUE(HealthBecomes(server->port(), 503, 5));
  EXPECT_NE(server->ErrorText().find("unhealthy: a test write to the database did not commit"), std::string::npos)
      << server->ErrorText();

  ASSERT_EQ(cluster->Exec("postgres", "ALTER DATABASE " + name + " RESET default_transaction_read_only"), "");
  ASSERT_EQ(cluster->Exec("postgres", cut), "");
  EXPECT_TRUE(HealthBecomes(server->port(), 200, 5));
  EXPECT_EQ(GameClient::Code(game.Call("/pop/award/action")), "SUC-ERR");
}

// The same on SQLite with the disk it lives on full: reads go on, commits fail.
TEST(ServerFaults, Healthz_Is503WhileTheDiskIsFull_Sqlite) {
  TempDir dir;
  const std::string disk = dir.File("disk");
  std::filesystem::create_directory(disk);
  if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4m") != 0)
    GTEST_SKIP() << "cannot mount a small file system here to fill (needs root): " << std::strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{disk};
  std::string error;
  auto server = ServerProcess::Start({"--db", "sqlite:" + disk + "/quaro.db", "--rate-limit", "0", "--payout-key",
                                      dir.File("payout.key"), "--access-log", "off"},
                                     &error);
  ASSERT_TRUE(server) << error;
  GameClient game(server->port());
  ASSERT_TRUE(game.Register());
  ASSERT_EQ(HttpGet(server->port(), "/healthz").status, 200);

  {
    std::ofstream filler(disk + "/filler", std::ios::binary);
    const std::string block(64 * 1024, 'x');
    while (filler.write(block.data(), block.size()) && filler.flush()) {
    }
  }
  EXPECT_EQ(game.Call("/pop/award/action").status, 500);
  EXPECT_TRUE(HealthBecomes(server->port(), 503, 5)) << server->ErrorText();
  EXPECT_EQ(game.Call("/pop/award/action").status, 500);
  EXPECT_NE(server->ErrorText().find("database or disk is full"), std::string::npos) << server->ErrorText();

  std::filesystem::remove(disk + "/filler");
  EXPECT_TRUE(HealthBecomes(server->port(), 200, 5));
  EXPECT_EQ(GameClient::Code(game.Call("/pop/award/action")), "SUC-ERR");
}

// Each answer costs a write, so checks are shared: one at a time, its answer good for a second,
// and a probe that comes once it is due gets the last answer at once while the next is found.
TEST(HealthCheck, OneWriteServesEveryQuestionForItsInterval) {
  int writes = 0;
  std::function<void(std::exception_ptr)> pending;
  server::HealthCheck health(
      [&](std::function<void(std::exception_ptr)> done) {
        ++writes;
        pending = std::move(done);
      },
      1.0);
  std::vector<bool> answers;
  auto ask = [&](double at) { health.Ask(at, [&](bool ok) { answers.push_back(ok); }); };
  const auto fail = [] { return std::make_exception_ptr(std::runtime_error("database or disk is full")); };

  ask(10.0);  // nothing known yet: waits for the write
  ask(10.1);  // waits for the same write
  EXPECT_EQ(writes, 1);
  EXPECT_TRUE(answers.empty());
  pending(nullptr);
  EXPECT_EQ(answers, (std::vector<bool>{true, true}));

  ask(10.9);  // within the interval: no write
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(answers.size(), 3u);

  ask(11.0);  // due: a new write starts, the question has the last answer at once
  EXPECT_EQ(writes, 2);
  EXPECT_EQ(answers.size(), 4u);
  ask(11.2);  // while it runs, no second write
  EXPECT_EQ(writes, 2);
  pending(fail());
  ask(11.3);
  EXPECT_FALSE(answers.back());  // the failure is the answer from then on
  EXPECT_EQ(writes, 2);

  ask(20.0);  // long after: nothing recent to give, so it waits
  EXPECT_EQ(writes, 3);
  const std::size_t before = answers.size();
  pending(nullptr);
  EXPECT_EQ(answers.size(), before + 1);
  EXPECT_TRUE(answers.back());
  ask(15.0);  // a clock that went back asks again rather than trusting
  EXPECT_EQ(writes, 4);
  pending(nullptr);

  // Players' requests that all failed since the last check outweigh a test write that found room.
  health.Saw(false);
  health.Saw(false);
  ask(30.0);
  pending(nullptr);
  EXPECT_FALSE(answers.back());
  health.Saw(false);
  health.Saw(true);  // one got through: the database takes writes
  ask(40.0);
  pending(nullptr);
  EXPECT_TRUE(answers.back());
}

}  // namespace
}  // namespace servertest
