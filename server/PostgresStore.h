#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <vector>

#include "server/PostgresConnection.h"
#include "server/Store.h"

namespace server {

// A pool of worker threads, one libpq connection each. A worker takes the next job and runs it
// in one transaction, calling its `done` after the COMMIT. A player's row is locked (SELECT …
// FOR UPDATE) for the length of the transaction, so two requests of the same player never
// interleave, across workers or across server processes.
//
// Every commit waits for the log's sync and the standby, and that wait, not the statements, is
// most of what a credit costs the database. So a worker that finds work of several players
// queued takes it together (up to kMostPerCommit, one job per player, never a player another
// worker is busy with) and commits it as one transaction: each request's reads go with the
// writes of the one before in one exchange, and one COMMIT serves them all. When any of it
// fails, all of it is rolled back and each job runs again in a transaction of its own, so one
// failure undoes only itself. Work without a player (registrations, the health write, the key
// sweep) always commits alone.
class PostgresStore final : public Store {
 public:
  PostgresStore(const std::string& url, int connections);
  // Runs and answers everything submitted so far, then closes the connections.
  ~PostgresStore() override;

  std::string_view Kind() const override { return "postgresql"; }
  void Submit(std::function<void(SqlConnection&)> work, StoreDone done) override;
  void SubmitForPlayer(std::string_view player, std::function<void(SqlConnection&)> work, StoreDone done) override;
  BatchSizes CommitBatches() const override;

  static constexpr std::size_t kMostPerCommit = 16;

 private:
  struct Job {
    std::function<void(SqlConnection&)> work;
    StoreDone done;
    std::string player;  // empty: commits alone
  };
  void Enqueue(Job job);
  // Under _mutex: the jobs a worker takes next, or none when every queued job waits for a
  // player another worker has.
  std::vector<Job> TakeLocked();
  void Run(PostgresConnection& conn, std::vector<Job>& jobs);
  void WorkerLoop(PostgresConnection& conn);
  void Stop();

  std::vector<std::unique_ptr<PostgresConnection>> _connections;
  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<Job> _queue;
  std::unordered_set<std::string> _playersInWork;  // taken by a worker, not yet answered
  bool _stopping = false;
  std::vector<std::thread> _workers;

  static constexpr std::array<std::uint64_t, 5> kBatchBounds = {1, 2, 4, 8, 16};
  std::array<std::atomic<std::uint64_t>, kBatchBounds.size() + 1> _batchSizes{};
  std::atomic<std::uint64_t> _jobs{0};
};

}  // namespace server
