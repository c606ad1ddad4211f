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

struct sqlite3_file;

namespace server {

// One SQLite file written by one writer thread. Each piece of work runs as soon as it arrives, in
// the one open transaction; should one fail, the transaction is rolled back and the others run
// again, each in a savepoint from then on, so a failing one leaves the others intact (a piece of
// work may therefore run more than once: only its last run counts). The transaction commits
// when the log's previous sync has finished, so everything that arrived during a sync shares
// the next one. A commit only writes the log; a thread of its own then syncs the log once for
// every commit handed to it and only then calls their `done`s, in commit order. A credit is
// therefore atomic and durable before it is acknowledged, while the writer never waits for
// the disk: it runs the next jobs while the previous ones are being synced. Being the only
// writer, it keeps the player rows it wrote and does not read them again (see
// SqlConnection::KeepRows), dropping them at any rollback or commit of another connection.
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
    double commitSeconds = 0;  // wall time inside COMMIT (writing the log)
    std::uint64_t syncs = 0;   // syncs of the log
    double syncSeconds = 0;    // wall time in them, on the answering thread
  };
  WriterStats Stats() const;
  BatchSizes CommitBatches() const override;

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
  // The write-ahead log's file, synced by hand after commits, through the same file system as
  // the connection that writes it.
  class LogFile {
   public:
    LogFile(sqlite3_vfs* files, std::string path) : _files(files), _path(std::move(path)) {}
    ~LogFile();
    // Everything written to the log before the call is on disk when it returns true.
    bool Sync(std::string* error);

   private:
    void Close();

    sqlite3_vfs* _files;
    std::string _path;
    sqlite3_file* _file = nullptr;
    std::uint64_t _inode = 0;
  };

  void WriterLoop();
  void AnswerLoop(LogFile& log);
  // Runs `jobs` in the open transaction, starting one if none is open.
  void RunJobs(std::vector<Job>& jobs);
  // Commits the open transaction and hands its answers to the answering thread.
  void CommitOpen();
  // In a savepoint of its own: a failure undoes this job alone.
  void RunJob(Job& job);
  // Without one; a failure rolls the transaction back and runs the jobs before it again.
  void RunJobWithoutSavepoint(Job& job);
  void AfterCommit(int walFrames);
  void CheckpointLoop();

  std::unique_ptr<SqliteConnection> _conn;
  std::unique_ptr<SqliteConnection> _checkpointConn;
  std::mutex _mutex;
  std::condition_variable _wake;
  std::vector<Job> _queue;
  bool _stopping = false;
  int _syncsBusy = 0;  // commits handed to the answering threads and not yet answered
  // The writer's own: the transaction under way and what ran in it.
  bool _openTx = false;
  bool _careful = false;
  std::int64_t _dataVersion = -1;  // PRAGMA data_version at the last transaction's start  // a job of the open transaction failed: the rest run in savepoints
  std::vector<Job> _open;
  std::exception_ptr _lost;  // why the open transaction can no longer commit, if it cannot
  std::thread _writer;
  // One for each answering thread: two syncs at once each go through a handle of their own.
  std::vector<std::unique_ptr<LogFile>> _logs;

  std::mutex _answerMutex;
  std::condition_variable _answerWake;
  std::vector<Answer> _answers;
  bool _answersStopping = false;
  int _committed = 0;  // commits queued for the answering threads
  std::vector<std::thread> _answerers;

  std::mutex _checkpointMutex;
  std::condition_variable _checkpointWake;
  bool _checkpointWanted = false;
  bool _checkpointRunning = false;
  bool _checkpointFinished = false;
  bool _checkpointStopping = false;
  std::thread _checkpointer;
  std::atomic<std::uint64_t> _batches{0};
  std::atomic<std::uint64_t> _jobs{0};
  static constexpr std::array<std::uint64_t, 9> kBatchBounds = {1, 2, 4, 8, 16, 32, 64, 128, 256};
  std::array<std::atomic<std::uint64_t>, kBatchBounds.size() + 1> _batchSizes{};
  std::atomic<std::int64_t> _workNanos{0};
  std::atomic<std::int64_t> _commitNanos{0};
  std::atomic<std::uint64_t> _syncs{0};
  std::atomic<std::int64_t> _syncNanos{0};
};

}  // namespace server
