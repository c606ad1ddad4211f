#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/SqliteConnection.h"
#include "server/Store.h"

namespace server {

// One SQLite file written by one writer thread. Work arriving while a commit is being synced
// waits and then goes in together: each piece runs inside its own savepoint (so a failing one
// leaves the others intact), the batch commits with one sync, and only then is each `done`
// called. A credit is therefore atomic and durable before it is acknowledged, while a burst of
// credits shares the cost of the disk sync. The `done`s run on a thread of their own, in the
// order of their commits, while the writer goes on with the next batch.
//
// Copying the write-ahead log into the database file (a checkpoint) happens on another
// thread with a connection of its own, so the writer does not stop for it; the writer only
// copies the few frames committed while that ran, which lets the log start afresh.
class SqliteStore final : public Store {
 public:
  explicit SqliteStore(const std::string& path);
  // Runs and answers everything submitted so far, then closes the file.
  ~SqliteStore() override;

  std::string_view Kind() const override { return "sqlite"; }
  void Submit(std::function<void(SqlConnection&)> work, StoreDone done) override;

  // What the writer has done so far, for benchmarks and operators.
  struct WriterStats {
    std::uint64_t batches = 0;
    std::uint64_t jobs = 0;
    double cpuSeconds = 0;     // processor time of the writer thread
    double workSeconds = 0;    // wall time running the jobs, outside the COMMIT
    double commitSeconds = 0;  // wall time inside COMMIT (mostly the disk sync)
  };
  WriterStats Stats() const;

 private:
  struct Job {
    std::function<void(SqlConnection&)> work;
    StoreDone done;
    std::exception_ptr error;
  };
  struct Answer {
    StoreDone done;
    std::exception_ptr error;
  };
  void WriterLoop();
  void AnswerLoop();
  // Returns when the COMMIT started.
  std::chrono::steady_clock::time_point RunBatch(std::vector<Job>& batch);
  void RunJob(Job& job);
  void AfterCommit(int walFrames);
  void CheckpointLoop();

  std::unique_ptr<SqliteConnection> _conn;
  std::unique_ptr<SqliteConnection> _checkpointConn;
  std::mutex _mutex;
  std::condition_variable _wake;
  std::vector<Job> _queue;
  bool _stopping = false;
  std::thread _writer;

  std::mutex _answerMutex;
  std::condition_variable _answerWake;
  std::vector<Answer> _answers;
  bool _answersStopping = false;
  std::thread _answerer;

  std::mutex _checkpointMutex;
  std::condition_variable _checkpointWake;
  bool _checkpointWanted = false;
  bool _checkpointRunning = false;
  bool _checkpointFinished = false;
  bool _checkpointStopping = false;
  std::thread _checkpointer;
  std::atomic<std::uint64_t> _batches{0};
  std::atomic<std::uint64_t> _jobs{0};
  std::atomic<std::int64_t> _workNanos{0};
  std::atomic<std::int64_t> _commitNanos{0};
};

}  // namespace server
