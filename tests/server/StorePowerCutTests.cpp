// The SQLite store under power cuts: a file layer beneath it forgets whatever was not synced
// when the power goes, at many points of a burst of credits from several threads. After each
// cut the store must open as usual, every credit that was acknowledged must be in the ledger,
// and each player's balance must match the ledger entry by entry.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "server/SqlPlayerOps.h"
#include "server/SqliteConnection.h"
#include "server/SqliteStore.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/PowerCutVfs.h"

namespace server {
namespace {

constexpr int kPlayers = 6;
constexpr int kThreads = 6;
// Enough credits that the log grows past the point where the store copies it into the
// database file and starts it afresh, so cuts also fall around those copies.
constexpr int kCreditsPerThread = 450;

std::string Uuid(int player) { return "player-" + std::to_string(player); }

struct Credit {
  std::string uuid;
  Cents amount;
};

// What the store acknowledged before the power went, by ledger reference.
struct Acknowledged {
  std::mutex mutex;
  std::set<std::string> players;
  std::map<std::string, Credit> credits;
};

// The burst's rest, for the copy of the log into the database file under a light load: just
// before the log is long enough to be copied, one thread goes on alone until the copy has been
// asked for; then every thread waits until it is done, so it finishes with no commit beside it
// and the next commit starts the log afresh. (The copies made while credits keep coming are
// covered by the rest of the burst.)
class Rest {
 public:
  Rest(std::string path, std::int64_t cutAfter, bool torn = false, std::uint32_t seed = 1)
      : _path(std::move(path)), _cutAfter(cutAfter), _torn(torn), _seed(seed) {}

  // Called by each thread before each credit.
  void Check(int thread) {
    std::unique_lock lock(_mutex);
    if (_state == State::Waiting && LogFrames() >= kSlowFrom) {
      _state = State::Slow;
      _slowThread = thread;
    }
    if (_state == State::Waiting || _state == State::Over) return;
    if (thread != _slowThread) {
      _changed.wait(lock, [&] { return _state == State::Over; });
      return;
    }
    lock.unlock();
    // The commit that took the log to its copying point has asked for the copy by the time
    // its credit is answered.
    if (LogFrames() < kCopyAt) return;
    auto& power = quarotest::PowerCutVfs::Get();
    // Quiet for a while: the copy is done and no commit is under way.
    std::int64_t seen = -1;
    for (int i = 0; i < 200 && power.Operations() != seen; ++i) {
      seen = power.Operations();
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_TRUE(power.HasWritten(_path)) << "the log was not copied into the database file";
    if (_cutAfter > 0) power.CutAt(power.Operations() + _cutAfter, _torn, _seed);
    Leave(thread);
  }
  // Called by each thread when it stops crediting.
  void Leave(int thread) {
    std::lock_guard lock(_mutex);
    if (thread != _slowThread) return;
    _state = State::Over;
    _changed.notify_all();
  }

 private:
  // The store copies the log into the file at 4000 frames; a commit of six credits adds a few
  // dozen.
  static constexpr std::int64_t kCopyAt = 4000;
  static constexpr std::int64_t kSlowFrom = kCopyAt - 60;

  std::int64_t LogFrames() const {
    std::error_code ec;
    const auto size = std::filesystem::file_size(_path + "-wal", ec);
    return ec || size < 32 ? 0 : static_cast<std::int64_t>((size - 32) / (4096 + 24));
  }

  enum class State { Waiting, Slow, Over };
  std::string _path;
  std::int64_t _cutAfter;
  bool _torn;
  std::uint32_t _seed;
  std::mutex _mutex;
  std::condition_variable _changed;
  State _state = State::Waiting;
  int _slowThread = -1;
};

// Opens a store on `path`, registers the players, and credits them from several threads at
// once, each thread waiting for its answer before it sends the next credit, until the credits
// run out or the store stops answering. With `rest`, the threads pause as it says.
void CreditBurst(const std::string& path, Acknowledged& acked, Rest* rest = nullptr) {
  std::unique_ptr<SqliteStore> store;
  try {
    store = std::make_unique<SqliteStore>(path);
  } catch (const StoreError&) {
    return;  // the power went while it opened
  }
  for (int p = 0; p < kPlayers; ++p) {
    PlayerRow row;
    row.uuid = Uuid(p);
    row.signCount = "g";
    try {
      store->CreatePlayer(row);
    } catch (const StoreError&) {
      return;
    }
    acked.players.insert(row.uuid);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCreditsPerThread; ++i) {
        if (rest) rest->Check(t);
        const std::string uuid = Uuid((t + i) % kPlayers);
        const Cents amount = 1 + (t * 7 + i) % 50;
        // A long reference fills a page by itself, so the log soon reaches its copying point.
        const std::string ref = "credit-" + std::to_string(t) + "-" + std::to_string(i) + std::string(3000, 'r');
        bool found = false;
        try {
          store->Run([&](SqlConnection& conn) {
            found = sql::RunOnPlayer(conn, uuid, 1000 + i, [&](PlayerTx& tx) { tx.Post("mergeDirect", amount, ref); });
          });
        } catch (const StoreError&) {
          break;
        }
        EXPECT_TRUE(found) << uuid;
        if (!found) break;
        std::lock_guard lock(acked.mutex);
        acked.credits.emplace(ref, Credit{uuid, amount});
      }
      if (rest) rest->Leave(t);
    });
  }
  for (std::thread& thread : threads) thread.join();
}

struct CutCase {
  const char* name;
  bool torn;  // part of the unsynced writes reach the disk, the rest are lost
};
void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class StorePowerCut : public ::testing::TestWithParam<CutCase> {
 protected:
  quarotest::PowerCutScope power;
};

// Everything acknowledged is there, whole, and the store opens as it does after any stop.
void ExpectIntact(const std::string& path, const Acknowledged& acked, const std::string& where) {
  SCOPED_TRACE(where);
  {
    auto conn = SqliteConnection::Open(path);
    const auto check = conn->Query("PRAGMA integrity_check", {});
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(AsText(check[0][0]).substr(0, 400), "ok");
  }
  std::unique_ptr<SqliteStore> store;
  ASSERT_NO_THROW(store = std::make_unique<SqliteStore>(path));
  std::map<std::string, std::int64_t> balances;
  std::map<std::string, std::set<std::string>> refsByPlayer;
  std::size_t entries = 0;
  store->Run([&](SqlConnection& conn) {
    for (const auto& r : conn.Query("SELECT uuid, balance_cents FROM players", {})) balances[AsText(r[0])] = AsInt(r[1]);
    entries = static_cast<std::size_t>(AsInt(conn.Query("SELECT COUNT(*) FROM ledger", {})[0][0]));
  });
  for (const std::string& uuid : acked.players) EXPECT_TRUE(balances.count(uuid)) << "player " << uuid << " lost";

  std::size_t chained = 0;
  for (const auto& [uuid, balance] : balances) {
    // The player's chain of entries adds up to the balance on the row, step by step.
    Cents running = 0;
    for (const LedgerRow& entry : store->Ledger(uuid)) {
      running += entry.amount;
      EXPECT_EQ(entry.balanceAfter, running) << uuid << " entry " << entry.id;
      refsByPlayer[uuid].insert(entry.ref);
      ++chained;
    }
    EXPECT_EQ(running, balance) << uuid;
  }
  EXPECT_EQ(chained, entries) << "ledger entries outside any player's chain";
  std::size_t missing = 0;
  for (const auto& [ref, credit] : acked.credits)
    if (!refsByPlayer[credit.uuid].count(ref)) ++missing;
  EXPECT_EQ(missing, 0u) << "of " << acked.credits.size() << " acknowledged credits";
}

TEST_P(StorePowerCut, EveryAcknowledgedCreditSurvives_AndTheStoreOpensCleanly) {
  servertest::TempDir dir;
  // A run without a cut tells how many writes and syncs a burst takes.
  {
    Acknowledged acked;
    Rest rest(dir.File("whole.db"), 0);
    CreditBurst(dir.File("whole.db"), acked, &rest);
    ASSERT_EQ(acked.credits.size(), static_cast<std::size_t>(kThreads * kCreditsPerThread));
  }
  const std::int64_t operations = power->Operations();
  ASSERT_GT(operations, 100);
  // The database file is written only when the log is copied into it; the last copy is at close.
  std::vector<std::pair<std::int64_t, std::int64_t>> copies;  // first and last write of each
  for (const std::int64_t op : power->WritesOf(dir.File("whole.db"))) {
    if (copies.empty() || op - copies.back().second > 20)
      copies.emplace_back(op, op);
    else
      copies.back().second = op;
  }
  ASSERT_GE(copies.size(), 2u) << "the burst never copied the log into the database file";

  // Early cuts fall while the store sets up its schema and players, some during the copies of
  // the log into the file, the rest spread over the burst; the cuts after the rest fall just as
  // the log starts afresh.
  struct Cut {
    std::int64_t at = 0;         // an operation of the whole run
    std::int64_t afterRest = 0;  // or this many operations after the rest
  };
  std::vector<Cut> cuts = {{3}, {6}, {9}, {12}};
  for (std::size_t c = 0; c + 1 < copies.size() && c < 3; ++c) {
    const auto [first, last] = copies[c];
    for (const std::int64_t at : {first, (first + last) / 2, last + 1, last + 4}) cuts.push_back({at});
  }
  for (const std::int64_t after : {1, 2, 3, 4, 5, 6, 8, 10, 13, 20, 40}) cuts.push_back({0, after});
  constexpr int kSpread = 12;
  for (int i = 1; i <= kSpread; ++i) cuts.push_back({operations * i / kSpread});

  int cutsMidBurst = 0;
  for (std::size_t n = 0; n < cuts.size(); ++n) {
    const Cut cut = cuts[n];
    const auto seed = static_cast<std::uint32_t>(n + 1);
    power->PowerOn();
    const std::string path = dir.File("cut-" + std::to_string(n) + ".db");
    Rest rest(path, cut.afterRest, GetParam().torn, seed);
    if (cut.at > 0) power->CutAt(cut.at, GetParam().torn, seed);
    Acknowledged acked;
    CreditBurst(path, acked, &rest);
    if (!power->PowerIsOff()) power->CutNow(GetParam().torn, seed);
    power->PowerOn();
    const std::string where = cut.at > 0 ? "operation " + std::to_string(cut.at) + " of about " + std::to_string(operations)
                                         : std::to_string(cut.afterRest) + " operations after the rest";
    const std::string after = "power cut at " + where + ", after " + std::to_string(acked.credits.size()) +
                              " acknowledged credits";
    try {
      ExpectIntact(path, acked, after);
    } catch (const StoreError& error) {
      FAIL() << "after a " << after << " the store cannot be read: " << error.what();
    }
    if (HasFailure()) return;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
    cutsMidBurst += acked.credits.size() < static_cast<std::size_t>(kThreads * kCreditsPerThread);
  }
  // Most cuts must have stopped a burst part way, or the test saw little.
  EXPECT_GE(cutsMidBurst, static_cast<int>(cuts.size()) / 2);
}

INSTANTIATE_TEST_SUITE_P(Cuts, StorePowerCut,
                         ::testing::Values(CutCase{"UnsyncedWritesLost", false}, CutCase{"UnsyncedWritesTorn", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The layer itself: what was synced stays, what was not goes, and dead files stay dead.
TEST(PowerCutLayer, KeepsWhatWasSyncedAndLosesTheRest) {
  quarotest::PowerCutScope power;
  servertest::TempDir dir;
  const std::string path = dir.File("layer.db");
  {
    auto conn = SqliteConnection::Open(path);
    conn->Exec("CREATE TABLE t (v TEXT)");
    conn->Exec("INSERT INTO t VALUES ('synced')");  // synchronous=FULL: the commit syncs the log
    conn->Exec("PRAGMA synchronous=OFF");
    conn->Exec("INSERT INTO t VALUES ('never synced')");
    EXPECT_GT(power->UnsyncedChanges(), 0);
    power->CutNow();
    EXPECT_THROW(conn->Exec("INSERT INTO t VALUES ('after the cut')"), StoreError);
    EXPECT_THROW(SqliteConnection::Open(dir.File("other.db")), StoreError);
  }
  power->PowerOn();
  auto conn = SqliteConnection::Open(path);
  const auto rows = conn->Query("SELECT v FROM t", {});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(AsText(rows[0][0]), "synced");
}

}  // namespace
}  // namespace server
