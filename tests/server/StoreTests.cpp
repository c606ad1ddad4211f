// The store's asynchronous side on both back ends: work handed in with Submit, answers given
// from the store's own threads once the change is durable, failures kept apart, shutdown.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <latch>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "server/PostgresConnection.h"
#include "server/SqlPlayerOps.h"
#include "server/SqlSchema.h"
#include "server/SqliteConnection.h"
#include "server/SqliteStore.h"
#include "tests/server/PostgresCluster.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/MissingPart.h"

namespace server {
namespace {

using namespace std::chrono_literals;

PlayerRow Player(const std::string& uuid) {
  PlayerRow row;
  row.uuid = uuid;
  row.signCount = "g";
  return row;
}

// Holds a store thread inside a job until opened, so the jobs behind it queue up together.
class Gate {
 public:
  void Wait() {
    std::unique_lock lock(_mutex);
    _entered = true;
    _changed.notify_all();
    _changed.wait(lock, [&] { return _open; });
  }
  bool WaitEntered() {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, 10s, [&] { return _entered; });
  }
  void Open() {
    std::lock_guard lock(_mutex);
    _open = true;
    _changed.notify_all();
  }

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  bool _entered = false;
  bool _open = false;
};

// The outcome of each job by its number, and how often its `done` ran.
class Answers {
 public:
  StoreDone For(int job) {
    return [this, job](std::exception_ptr error) {
      std::lock_guard lock(_mutex);
      _errors[job] = error;
      ++_calls[job];
      _changed.notify_all();
    };
  }
  bool WaitFor(std::size_t jobs) {
    std::unique_lock lock(_mutex);
    return _changed.wait_for(lock, 20s, [&] { return _errors.size() >= jobs; });
  }
  std::exception_ptr Error(int job) {
    std::lock_guard lock(_mutex);
    return _errors.at(job);
  }
  int Calls(int job) {
    std::lock_guard lock(_mutex);
    return _calls[job];
  }

 private:
  std::mutex _mutex;
  std::condition_variable _changed;
  std::map<int, std::exception_ptr> _errors;
  std::map<int, int> _calls;
};

std::string Message(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& failure) {
    return failure.what();
  }
  return "";
}

class StoreTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    if (GetParam() == "postgresql") {
      std::string why;
      servertest::PostgresCluster* cluster = servertest::PostgresCluster::Shared(&why);
      if (cluster == nullptr) {
        QUARO_MISSING_PART("PostgreSQL run skipped: " << why);
      }
      _url = cluster->NewDatabase();
      ASSERT_FALSE(_url.empty()) << "cannot create a test database";
    } else {
      _path = _dir.File("quaro.db");
      _url = "sqlite:" + _path;
    }
  }

  bool Sqlite() const { return GetParam() == "sqlite"; }
  std::unique_ptr<Store> Open(int connections = 3) { return OpenStore({_url, connections}); }

  // A connection of its own, apart from the store's.
  std::unique_ptr<SqlConnection> Connect() {
    if (Sqlite()) return SqliteConnection::Open(_path);
    return PostgresConnection::Open(_url);
  }

  static bool HasPlayer(SqlConnection& conn, const std::string& uuid) {
    return AsInt(conn.Query("SELECT COUNT(*) FROM players WHERE uuid = $1", {uuid})[0][0]) == 1;
  }

  servertest::TempDir _dir;
  std::string _path;
  std::string _url;
};

TEST_P(StoreTest, FailingJob_LeavesTheOthersOfItsBatchCommittedAndAnswered) {
  // One PostgreSQL connection, so the jobs queued behind the held one are taken together.
  auto store = Open(1);
  store->CreatePlayer(Player("taken"));
  Gate gate;
  Answers answers;
  store->Submit([&](SqlConnection&) { gate.Wait(); }, answers.For(0));
  ASSERT_TRUE(gate.WaitEntered());
  const auto before = Sqlite() ? static_cast<SqliteStore&>(*store).Stats() : SqliteStore::WriterStats{};
  std::atomic<int> runsOfA{0};
  store->SubmitForPlayer(
      "a",
      [&runsOfA](SqlConnection& conn) {
        ++runsOfA;
        sql::InsertPlayer(conn, Player("a"));
      },
      answers.For(1));
  store->SubmitForPlayer(
      "b",
      [](SqlConnection& conn) {
        sql::InsertPlayer(conn, Player("b"));
        throw std::runtime_error("the request was refused");
      },
      answers.For(2));
  store->SubmitForPlayer("c", [](SqlConnection& conn) { sql::InsertPlayer(conn, Player("c")); }, answers.For(3));
  // A repeated uuid fails inside the database rather than in the job's own code.
  store->SubmitForPlayer("taken", [](SqlConnection& conn) { sql::InsertPlayer(conn, Player("taken")); },
                         answers.For(4));
  gate.Open();
  ASSERT_TRUE(answers.WaitFor(5));

  EXPECT_FALSE(answers.Error(1));
  EXPECT_EQ(Message(answers.Error(2)), "the request was refused");
  EXPECT_FALSE(answers.Error(3));
  EXPECT_TRUE(answers.Error(4));
  if (Sqlite()) {
    const auto after = static_cast<SqliteStore&>(*store).Stats();
    EXPECT_EQ(after.jobs - before.jobs, 5u);  // the held job and the four behind it
    // The held job commits alone or with the four that queued behind it, whichever the writer
    // reaches first; the four always share one commit, so at most two in all.
    EXPECT_GE(after.batches - before.batches, 1u);
    EXPECT_LE(after.batches - before.batches, 2u) << "the four jobs should have shared one commit";
  } else {
    // Taken together, undone when one failed, and run again alone.
    EXPECT_EQ(runsOfA.load(), 2);
  }

  // A write held back to go with the next statement fails there, in the next job's exchange:
  // the failure is still the job's that wrote it.
  Gate second;
  store->Submit([&](SqlConnection&) { second.Wait(); }, answers.For(5));
  ASSERT_TRUE(second.WaitEntered());
  store->SubmitForPlayer(
      "taken",
      [](SqlConnection& conn) { conn.Write("UPDATE players SET balance_cents = -1 WHERE uuid = $1", {"taken"}); },
      answers.For(6));
  store->SubmitForPlayer("d", [](SqlConnection& conn) { sql::InsertPlayer(conn, Player("d")); }, answers.For(7));
  second.Open();
  ASSERT_TRUE(answers.WaitFor(8));
  EXPECT_TRUE(answers.Error(6));
  EXPECT_FALSE(answers.Error(7)) << Message(answers.Error(7));

  auto conn = Connect();
  EXPECT_TRUE(HasPlayer(*conn, "a"));
  EXPECT_FALSE(HasPlayer(*conn, "b"));
  EXPECT_TRUE(HasPlayer(*conn, "c"));
  EXPECT_TRUE(HasPlayer(*conn, "d"));
  EXPECT_EQ(AsInt(conn->Query("SELECT balance_cents FROM players WHERE uuid = 'taken'", {})[0][0]), 0);
}

TEST_P(StoreTest, Done_RunsOnceTheChangeIsVisibleToAnotherConnection) {
  auto store = Open();
  auto conn = Connect();
  Answers answers;
  bool seen = false;
  for (int i = 0; i < 3; ++i) {
    const std::string uuid = "seen-" + std::to_string(i);
    store->Submit([uuid](SqlConnection& c) { sql::InsertPlayer(c, Player(uuid)); },
                  [&, uuid, done = answers.For(i)](std::exception_ptr error) {
                    seen = HasPlayer(*conn, uuid);
                    done(error);
                  });
    ASSERT_TRUE(answers.WaitFor(static_cast<std::size_t>(i) + 1));
    EXPECT_FALSE(answers.Error(i)) << Message(answers.Error(i));
    EXPECT_TRUE(seen) << uuid;
  }
}

TEST_P(StoreTest, Shutdown_AnswersEverythingSubmittedAndRefusesWhatComesLater) {
  auto store = Open();
  Store* raw = store.get();
  Gate gate;
  Answers answers;
  raw->Submit([&](SqlConnection&) { gate.Wait(); }, answers.For(0));
  ASSERT_TRUE(gate.WaitEntered());
  int submitted = 1;
  for (; submitted <= 20; ++submitted) {
    const std::string uuid = "kept-" + std::to_string(submitted);
    raw->Submit([uuid](SqlConnection& conn) { sql::InsertPlayer(conn, Player(uuid)); }, answers.For(submitted));
  }
  std::thread closing([&] { store.reset(); });
  // Keep submitting until the closing store refuses: the refusal comes at once, on this thread.
  const auto self = std::this_thread::get_id();
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  std::exception_ptr refusal;
  while (!refusal && std::chrono::steady_clock::now() < deadline) {
    const std::string uuid = "kept-" + std::to_string(submitted);
    raw->Submit([uuid](SqlConnection& conn) { sql::InsertPlayer(conn, Player(uuid)); },
                [&refusal, self, done = answers.For(submitted)](std::exception_ptr error) {
                  if (error && std::this_thread::get_id() == self) refusal = error;
                  done(error);
                });
    if (!refusal) ++submitted;
    std::this_thread::sleep_for(1ms);
  }
  gate.Open();
  closing.join();
  ASSERT_TRUE(refusal) << "the closing store kept taking work";
  EXPECT_NE(Message(refusal).find("shutting down"), std::string::npos) << Message(refusal);

  auto conn = Connect();
  for (int job = 0; job < submitted; ++job) {
    EXPECT_EQ(answers.Calls(job), 1) << job;
    EXPECT_FALSE(answers.Error(job)) << job << ": " << Message(answers.Error(job));
    if (job > 0) EXPECT_TRUE(HasPlayer(*conn, "kept-" + std::to_string(job))) << job;
  }
  EXPECT_FALSE(HasPlayer(*conn, "kept-" + std::to_string(submitted)));
}

TEST_P(StoreTest, OlderDatabase_IsLinkedUpWhenTheSchemaMovesOn) {
  {
    auto conn = Connect();
    MigrateSchema(*conn, 1);
    const char* insertPlayer =
        "INSERT INTO players (uuid, sign_count, prdt_code, prd_code, country, created_ms, balance_cents, login_days, "
        "last_day, first_day, merges, merges_today, merge_day, cars2048, cars2048_today, cars2048_day, draw_count, "
        "last_draw_amount, last_draw_balance, new_player_claimed) "
        "VALUES ($1, 'g', '', '', '', 0, $2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)";
    conn->Exec("BEGIN");
    conn->Query(insertPlayer, {"ana", std::int64_t{600}});
    conn->Query(insertPlayer, {"bo", std::int64_t{70}});
    const char* insertEntry =
        "INSERT INTO ledger (player_uuid, kind, amount_cents, balance_cents, ref, created_ms) "
        "VALUES ($1, $2, $3, $4, '', 0)";
    // Two players' entries interleaved, as a busy server writes them.
    conn->Query(insertEntry, {"ana", "newPlayer", std::int64_t{300}, std::int64_t{300}});
    conn->Query(insertEntry, {"bo", "newPlayer", std::int64_t{50}, std::int64_t{50}});
    conn->Query(insertEntry, {"ana", "mergeDirect", std::int64_t{100}, std::int64_t{400}});
    conn->Query(insertEntry, {"ana", "mergeClaim", std::int64_t{200}, std::int64_t{600}});
    conn->Query(insertEntry, {"bo", "luckyDraw", std::int64_t{20}, std::int64_t{70}});
    const char* insertOffer =
        "INSERT INTO offers (player_uuid, amount_cents, state, paid_cents, balance_cents, act_type, created_ms, "
        "claimed_ms) VALUES ($1, $2, $3, 0, 0, 0, 0, 0)";
    conn->Query(insertOffer, {"bo", std::int64_t{11}, std::int64_t{0}});  // left open by mistake
    conn->Query(insertOffer, {"bo", std::int64_t{12}, std::int64_t{0}});
    conn->Query(insertOffer, {"ana", std::int64_t{13}, std::int64_t{2}});
    conn->Exec("COMMIT");
  }
  auto store = Open();  // moves the schema on
  const auto kinds = [&](const std::string& uuid) {
    std::vector<std::string> out;
    for (const LedgerRow& row : store->Ledger(uuid)) out.push_back(row.kind + ":" + std::to_string(row.balanceAfter));
    return out;
  };
  EXPECT_EQ(kinds("ana"), (std::vector<std::string>{"newPlayer:300", "mergeDirect:400", "mergeClaim:600"}));
  EXPECT_EQ(kinds("bo"), (std::vector<std::string>{"newPlayer:50", "luckyDraw:70"}));

  // The newest offer is the one on offer; a new entry joins the chain behind the old ones.
  std::optional<OfferRow> latest;
  ASSERT_TRUE(store->WithPlayer("bo", 0, [&](PlayerTx& tx) {
    latest = tx.LatestOffer();
    tx.Post("mergeClaim", latest ? latest->amount : 0, "offer");
  }));
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->amount, 12);
  EXPECT_EQ(latest->state, OfferState::Open);
  EXPECT_EQ(kinds("bo"), (std::vector<std::string>{"newPlayer:50", "luckyDraw:70", "mergeClaim:82"}));
  ASSERT_TRUE(store->WithPlayer("ana", 0, [&](PlayerTx& tx) { latest = tx.LatestOffer(); }));
  ASSERT_TRUE(latest);
  EXPECT_EQ(latest->state, OfferState::Expired);

  store.reset();
  auto conn = Connect();
  EXPECT_EQ(AsInt(conn->Query("SELECT version FROM schema_version", {})[0][0]), kSchemaVersion);
  // Only a player's newest offer can be open: the older one left open is expired.
  EXPECT_EQ(AsInt(conn->Query("SELECT state FROM offers WHERE amount_cents = 11", {})[0][0]), 2);
  EXPECT_THROW(conn->Query("UPDATE ledger SET amount_cents = 1", {}), StoreError);  // still append-only
}

// PostgreSQL commits the queued work of several players in one transaction; a player's next
// request waits for the commit of the one before, and sees it.
TEST(PostgresStoreBatch, PlayersQueuedTogetherShareACommitAndAPlayersNextRequestComesAfter) {
  std::string why;
  servertest::PostgresCluster* cluster = servertest::PostgresCluster::Shared(&why);
  if (cluster == nullptr) QUARO_MISSING_PART("PostgreSQL run skipped: " << why);
  const std::string url = cluster->NewDatabase();
  ASSERT_FALSE(url.empty());
  auto store = OpenStore({url, 1});
  auto other = PostgresConnection::Open(url);
  Gate gate;
  Answers answers;
  store->Submit([&](SqlConnection&) { gate.Wait(); }, answers.For(0));
  ASSERT_TRUE(gate.WaitEntered());
  const Store::BatchSizes before = store->CommitBatches();
  std::mutex mutex;
  std::vector<std::string> ran;
  bool firstWasCommitted = false;
  const auto insert = [&](const std::string& uuid) {
    return [&, uuid](SqlConnection& conn) {
      sql::InsertPlayer(conn, Player(uuid));
      std::lock_guard lock(mutex);
      ran.push_back(uuid);
    };
  };
  store->SubmitForPlayer("a", insert("a"), answers.For(1));
  store->SubmitForPlayer("b", insert("b"), answers.For(2));
  store->SubmitForPlayer(
      "a",
      [&](SqlConnection& conn) {
        firstWasCommitted = AsInt(other->Query("SELECT COUNT(*) FROM players WHERE uuid = 'a'", {})[0][0]) == 1;
        conn.Query("UPDATE players SET country = 'pt' WHERE uuid = 'a'", {});
        std::lock_guard lock(mutex);
        ran.push_back("a again");
      },
      answers.For(3));
  store->SubmitForPlayer("c", insert("c"), answers.For(4));
  gate.Open();
  ASSERT_TRUE(answers.WaitFor(5));
  for (int job = 1; job <= 4; ++job) EXPECT_FALSE(answers.Error(job)) << job << ": " << Message(answers.Error(job));

  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c", "a again"}));
  EXPECT_TRUE(firstWasCommitted) << "a player's second request ran before the first one's commit";
  const Store::BatchSizes after = store->CommitBatches();
  ASSERT_EQ(after.bounds, (std::vector<std::uint64_t>{1, 2, 4, 8, 16}));
  // The held job, then a, b and c in one commit, then a's second request alone.
  EXPECT_EQ(after.jobs - before.jobs, 5u);
  EXPECT_EQ(after.counts[2] - before.counts[2], 1u) << "a, b and c should have shared one commit";
  EXPECT_EQ(after.counts[0] - before.counts[0], 2u);
  EXPECT_EQ(AsText(other->Query("SELECT country FROM players WHERE uuid = 'a'", {})[0][0]), "pt");
}

// Two servers on one database, each with the same two players' requests queued in the other
// order: each commit of several players holds the first one's row while it asks for the next.
// Were that a wait, each would wait for the other until PostgreSQL's deadlock check (set to a
// minute here) broke one off; instead the second lock is not waited for, and all four requests
// are answered at once.
TEST(PostgresStoreBatch, TwoServersTakingTheSamePlayersInTurnsNeverWaitForEachOther) {
  std::string why;
  servertest::PostgresCluster* cluster = servertest::PostgresCluster::Shared(&why);
  if (cluster == nullptr) QUARO_MISSING_PART("PostgreSQL run skipped: " << why);
  const std::string url = cluster->NewDatabase();
  ASSERT_FALSE(url.empty());
  const std::string name = url.substr(url.rfind('/') + 1);
  ASSERT_EQ(cluster->Exec("postgres", "ALTER DATABASE " + name + " SET deadlock_timeout = '60s'"), "");
  auto one = OpenStore({url, 1});
  auto two = OpenStore({url, 1});
  one->CreatePlayer(Player("p"));
  one->CreatePlayer(Player("q"));

  Gate gateOne, gateTwo;
  Answers answers;
  one->Submit([&](SqlConnection&) { gateOne.Wait(); }, answers.For(0));
  two->Submit([&](SqlConnection&) { gateTwo.Wait(); }, answers.For(1));
  ASSERT_TRUE(gateOne.WaitEntered());
  ASSERT_TRUE(gateTwo.WaitEntered());
  // Each server's first request holds its player's row until the other's does too.
  std::latch bothLocked(2);
  std::atomic<bool> metOnce[2] = {false, false};
  const auto credit = [&](const std::string& uuid, int first) {
    return [&, uuid, first](SqlConnection& conn) {
      ASSERT_TRUE(sql::RunOnPlayer(conn, uuid, 0, [](PlayerTx& tx) { tx.Post("mergeDirect", 5, ""); }));
      if (first >= 0 && !metOnce[first].exchange(true)) bothLocked.arrive_and_wait();
    };
  };
  one->SubmitForPlayer("p", credit("p", 0), answers.For(2));
  one->SubmitForPlayer("q", credit("q", -1), answers.For(3));
  two->SubmitForPlayer("q", credit("q", 1), answers.For(4));
  two->SubmitForPlayer("p", credit("p", -1), answers.For(5));
  gateOne.Open();
  gateTwo.Open();
  ASSERT_TRUE(answers.WaitFor(6)) << "the two servers' commits waited for each other";
  for (int job = 2; job <= 5; ++job) EXPECT_FALSE(answers.Error(job)) << job << ": " << Message(answers.Error(job));
  EXPECT_EQ(one->Ledger("p").size(), 2u);
  EXPECT_EQ(one->Ledger("q").size(), 2u);
}

// The connection of a commit of several players is cut in the middle of it (the database
// restarted, a node failed over): nothing of it was committed, so each request runs again on a
// fresh connection, and each credit is in the ledger exactly once.
TEST(PostgresStoreBatch, AConnectionCutBeforeTheCommit_RunsEachRequestAgainOnce) {
  std::string why;
  servertest::PostgresCluster* cluster = servertest::PostgresCluster::Shared(&why);
  if (cluster == nullptr) QUARO_MISSING_PART("PostgreSQL run skipped: " << why);
  const std::string url = cluster->NewDatabase();
  ASSERT_FALSE(url.empty());
  auto store = OpenStore({url, 1});
  const std::vector<std::string> players = {"p", "q", "r"};
  for (const std::string& uuid : players) store->CreatePlayer(Player(uuid));
  auto other = PostgresConnection::Open(url);

  Gate gate;
  Answers answers;
  store->Submit([&](SqlConnection&) { gate.Wait(); }, answers.For(0));
  ASSERT_TRUE(gate.WaitEntered());
  std::atomic<bool> cut{false};
  for (std::size_t i = 0; i < players.size(); ++i) {
    const std::string uuid = players[i];
    store->SubmitForPlayer(
        uuid,
        [&, uuid, i](SqlConnection& conn) {
          ASSERT_TRUE(sql::RunOnPlayer(conn, uuid, 0, [](PlayerTx& tx) { tx.Post("mergeDirect", 5, ""); }));
          if (i == 1 && !cut.exchange(true)) {
            const std::int64_t pid = AsInt(conn.Query("SELECT pg_backend_pid()", {})[0][0]);
            other->Query("SELECT pg_terminate_backend($1)", {pid});
          }
        },
        answers.For(static_cast<int>(i) + 1));
  }
  gate.Open();
  ASSERT_TRUE(answers.WaitFor(players.size() + 1));
  ASSERT_TRUE(cut.load());
  for (std::size_t i = 1; i <= players.size(); ++i)
    EXPECT_FALSE(answers.Error(static_cast<int>(i))) << i << ": " << Message(answers.Error(static_cast<int>(i)));
  for (const std::string& uuid : players) {
    EXPECT_EQ(AsInt(other->Query("SELECT COUNT(*) FROM ledger WHERE player_uuid = $1", {uuid})[0][0]), 1) << uuid;
    EXPECT_EQ(AsInt(other->Query("SELECT balance_cents FROM players WHERE uuid = $1", {uuid})[0][0]), 5) << uuid;
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

// SQLite checks deferred foreign keys only at COMMIT, which makes a commit fail honestly: the
// whole batch then fails together, and nothing of it is kept.
TEST(SqliteStoreBatch, FailedCommit_AnswersEveryJobOfTheBatchWithAFailure) {
  servertest::TempDir dir;
  SqliteStore store(dir.File("quaro.db"));
  Gate gate;
  Answers answers;
  store.Submit([&](SqlConnection&) { gate.Wait(); }, answers.For(0));
  ASSERT_TRUE(gate.WaitEntered());
  store.Submit([](SqlConnection& conn) { sql::InsertPlayer(conn, Player("a")); }, answers.For(1));
  store.Submit(
      [](SqlConnection& conn) {
        conn.Exec("PRAGMA defer_foreign_keys = ON");
        conn.Query(
            "INSERT INTO ledger (player_uuid, kind, amount_cents, balance_cents, ref, created_ms, prev_id) "
            "VALUES ('nobody', 'mergeDirect', 5, 5, '', 0, 0)",
            {});
      },
      answers.For(2));
  store.Submit([](SqlConnection& conn) { sql::InsertPlayer(conn, Player("c")); }, answers.For(3));
  gate.Open();
  ASSERT_TRUE(answers.WaitFor(4));
  EXPECT_FALSE(answers.Error(0));
  for (int job = 1; job <= 3; ++job) EXPECT_NE(Message(answers.Error(job)).find("FOREIGN KEY"), std::string::npos) << job;

  // Nothing of the failed batch remains, and the store goes on working.
  store.Submit([](SqlConnection& conn) { sql::InsertPlayer(conn, Player("d")); }, answers.For(4));
  ASSERT_TRUE(answers.WaitFor(5));
  EXPECT_FALSE(answers.Error(4));
  auto conn = SqliteConnection::Open(dir.File("quaro.db"));
  EXPECT_EQ(AsInt(conn->Query("SELECT COUNT(*) FROM players", {})[0][0]), 1);
  EXPECT_EQ(AsInt(conn->Query("SELECT COUNT(*) FROM ledger", {})[0][0]), 0);
}

// The writer keeps the player rows it wrote instead of reading them again. What it keeps must
// never outlive a rollback or another connection's commit: a credit built on a stale balance
// would pay from money that is not there, or lose money that is.
TEST(SqliteStoreBatch, KeptPlayerRows_FollowAFailedCommitAndAnotherConnectionsChange) {
  servertest::TempDir dir;
  const std::string path = dir.File("quaro.db");
  SqliteStore store(path);
  store.CreatePlayer(Player("p"));
  auto credit = [&](Cents amount) {
    Cents after = -1;
    EXPECT_TRUE(store.WithPlayer("p", 0, [&](PlayerTx& tx) {
      tx.Post("mergeDirect", amount, "");
      after = tx.Player().balance;
    }));
    return after;
  };
  EXPECT_EQ(credit(100), 100);

  // A credit whose commit fails together with its batch: nothing of it may remain.
  Gate gate;
  Answers answers;
  store.Submit([&](SqlConnection&) { gate.Wait(); }, answers.For(0));
  ASSERT_TRUE(gate.WaitEntered());
  store.Submit([](SqlConnection& conn) {
    sql::RunOnPlayer(conn, "p", 0, [](PlayerTx& tx) { tx.Post("mergeDirect", 50, ""); });
  }, answers.For(1));
  store.Submit(
      [](SqlConnection& conn) {
        conn.Exec("PRAGMA defer_foreign_keys = ON");
        conn.Query(
            "INSERT INTO ledger (player_uuid, kind, amount_cents, balance_cents, ref, created_ms, prev_id) "
            "VALUES ('nobody', 'mergeDirect', 5, 5, '', 0, 0)",
            {});
      },
      answers.For(2));
  gate.Open();
  ASSERT_TRUE(answers.WaitFor(3));
  ASSERT_TRUE(answers.Error(1)) << "the batch was expected to fail at its commit";
  EXPECT_EQ(credit(1), 101);

  // Another connection changes the player while the store runs (a repair by hand, say).
  {
    auto other = SqliteConnection::Open(path);
    other->Exec("UPDATE players SET balance_cents = 500, login_days = 9 WHERE uuid = 'p'");
  }
  int loginDays = 0;
  ASSERT_TRUE(store.WithPlayer("p", 0, [&](PlayerTx& tx) { loginDays = tx.Player().loginDays; }));
  EXPECT_EQ(loginDays, 9);
  EXPECT_EQ(credit(2), 502);
  auto conn = SqliteConnection::Open(path);
  EXPECT_EQ(AsInt(conn->Query("SELECT balance_cents FROM players WHERE uuid = 'p'", {})[0][0]), 502);
}

// A commit only writes the log; its answer waits for the log's sync. A log that cannot be
// synced is never acknowledged, whatever SQLite itself made of the commit.
TEST(SqliteStoreBatch, ALogThatCannotBeSynced_IsNeverAcknowledged) {
  servertest::TempDir dir;
  const std::string path = dir.File("quaro.db");
  SqliteStore store(path);
  Answers answers;
  store.Submit([](SqlConnection& conn) { sql::InsertPlayer(conn, Player("a")); }, answers.For(0));
  ASSERT_TRUE(answers.WaitFor(1));
  EXPECT_FALSE(answers.Error(0));
  ASSERT_TRUE(std::filesystem::remove(path + "-wal"));
  store.Submit([](SqlConnection& conn) { sql::InsertPlayer(conn, Player("b")); }, answers.For(1));
  ASSERT_TRUE(answers.WaitFor(2));
  EXPECT_NE(Message(answers.Error(1)).find("SQLite log"), std::string::npos) << Message(answers.Error(1));
}

// The database holds every player's uuid, which is all a client needs to act as that player:
// whatever the umask, no other user may read it or its log.
TEST(SqliteStoreFiles, ANewDatabaseAndItsLogAreTheOwnersAlone) {
  servertest::TempDir dir;
  const mode_t before = ::umask(022);
  {
    SqliteStore store(dir.File("quaro.db"));
    store.CreatePlayer(Player("a"));
    for (const char* name : {"quaro.db", "quaro.db-wal"}) {
      struct stat st{};
      ASSERT_EQ(::stat(dir.File(name).c_str(), &st), 0) << name;
      EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
  }
  ::umask(before);
}

}  // namespace
}  // namespace server
