#pragma once
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>

#include "server/SqliteConnection.h"
#include "server/Store.h"

namespace server {

// One SQLite file written by one writer thread. Work arriving while a commit is being synced
// waits and then goes in together: each piece runs inside its own savepoint (so a failing one
// leaves the others intact), the batch commits with one sync, and only then does each caller
// get its answer. A credit is therefore atomic and durable before it is acknowledged, while a
// burst of credits shares the cost of the disk sync.
class SqliteStore final : public Store {
 public:
  explicit SqliteStore(const std::string& path);
  ~SqliteStore() override;

  std::string_view Kind() const override { return "sqlite"; }
  void CreatePlayer(const PlayerRow& row) override;
  bool WithPlayer(const std::string& uuid, std::int64_t nowMs, const std::function<void(PlayerTx&)>& work) override;
  bool Healthy() override;
  std::vector<PayoutRow> PendingPayouts() override;
  bool MarkPayoutPaid(std::int64_t id, std::int64_t nowMs) override;
  std::vector<LedgerRow> Ledger(const std::string& uuid) override;

 private:
  struct Job;
  void Run(const std::function<void(SqlConnection&)>& work);
  void WriterLoop();
  void RunBatch(std::deque<Job*>& batch);

  std::unique_ptr<SqliteConnection> _conn;
  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<Job*> _queue;
  bool _stopping = false;
  std::thread _writer;
  std::chrono::steady_clock::time_point _lastCommit;
  std::size_t _recentPeak = 1;
  std::size_t _peakAge = 0;
};

}  // namespace server
