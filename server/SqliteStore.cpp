#include "server/SqliteStore.h"

#include <pthread.h>
#include <time.h>

#include <chrono>
#include <cstdio>

#include "server/SqlSchema.h"

namespace server {
namespace {
// Frames in the log (about 16 MB) before the checkpoint thread copies them into the file. A page
// changed again and again within that span is copied once, so fewer, larger checkpoints write
// less than SQLite's own default of 1000.
constexpr int kCheckpointFrames = 4000;
// Should the checkpoint thread fall this far behind, the writer copies the log itself.
constexpr int kLogFramesLimit = 20 * kCheckpointFrames;

std::int64_t Nanos(std::chrono::steady_clock::duration d) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}
}  // namespace

SqliteStore::SqliteStore(const std::string& path) : _conn(SqliteConnection::Open(path)) {
  MigrateSchema(*_conn);
  _checkpointConn = SqliteConnection::Open(path);
  _conn->OnCommit([this](int walFrames) { AfterCommit(walFrames); });
  _checkpointer = std::thread([this] { CheckpointLoop(); });
  _answerer = std::thread([this] { AnswerLoop(); });
  _writer = std::thread([this] { WriterLoop(); });
}

SqliteStore::~SqliteStore() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  _wake.notify_all();
  _writer.join();
  {
    std::lock_guard lock(_answerMutex);
    _answersStopping = true;
  }
  _answerWake.notify_all();
  _answerer.join();
  {
    std::lock_guard lock(_checkpointMutex);
    _checkpointStopping = true;
  }
  _checkpointWake.notify_all();
  _checkpointer.join();
  _checkpointConn.reset();
  _conn.reset();  // the last connection to close copies the rest of the log into the file
}

void SqliteStore::AfterCommit(int walFrames) {
  bool copyRest = false;
  bool ask = false;
  {
    std::lock_guard lock(_checkpointMutex);
    if (_checkpointFinished) {
      _checkpointFinished = false;
      copyRest = true;
    } else if (!_checkpointRunning && !_checkpointWanted && walFrames >= kCheckpointFrames) {
      _checkpointWanted = true;
      ask = true;
    } else if (!_checkpointRunning && walFrames >= kLogFramesLimit) {
      copyRest = true;
    }
  }
  if (ask) _checkpointWake.notify_one();
  // What was committed while the checkpoint thread copied: with it in the file the log is
  // complete there, and the next transaction starts writing the log from its beginning.
  if (copyRest) _conn->Checkpoint();
}

void SqliteStore::CheckpointLoop() {
  pthread_setname_np(pthread_self(), "quaro-checkpoint");
  std::unique_lock lock(_checkpointMutex);
  while (true) {
    _checkpointWake.wait(lock, [&] { return _checkpointStopping || _checkpointWanted; });
    if (_checkpointStopping) return;
    _checkpointWanted = false;
    _checkpointRunning = true;
    lock.unlock();
    _checkpointConn->Checkpoint();
    lock.lock();
    _checkpointRunning = false;
    _checkpointFinished = true;
  }
}

void SqliteStore::Submit(std::function<void(SqlConnection&)> work, StoreDone done) {
  {
    std::unique_lock lock(_mutex);
    if (!_stopping) {
      _queue.push_back(Job{std::move(work), std::move(done), nullptr});
      const bool first = _queue.size() == 1;
      lock.unlock();
      // The writer sleeps only on an empty queue; while it works it picks new jobs up itself.
      if (first) _wake.notify_one();
      return;
    }
  }
  done(std::make_exception_ptr(StoreError("the store is shutting down")));
}

SqliteStore::WriterStats SqliteStore::Stats() const {
  WriterStats stats;
  stats.batches = _batches.load(std::memory_order_relaxed);
  stats.jobs = _jobs.load(std::memory_order_relaxed);
  stats.workSeconds = static_cast<double>(_workNanos.load(std::memory_order_relaxed)) * 1e-9;
  stats.commitSeconds = static_cast<double>(_commitNanos.load(std::memory_order_relaxed)) * 1e-9;
  clockid_t clock;
  timespec used{};
  if (pthread_getcpuclockid(const_cast<std::thread&>(_writer).native_handle(), &clock) == 0 &&
      clock_gettime(clock, &used) == 0)
    stats.cpuSeconds = static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
  return stats;
}

void SqliteStore::WriterLoop() {
  pthread_setname_np(pthread_self(), "quaro-store");
  std::vector<Job> batch;
  while (true) {
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [&] { return _stopping || !_queue.empty(); });
      if (_queue.empty()) return;  // stopping and drained
      // No waiting for more: while one batch commits the next one gathers by itself.
      batch.swap(_queue);
    }
    const auto started = std::chrono::steady_clock::now();
    const auto commitStart = RunBatch(batch);
    const auto committed = std::chrono::steady_clock::now();
    _workNanos.fetch_add(Nanos(commitStart - started), std::memory_order_relaxed);
    _commitNanos.fetch_add(Nanos(committed - commitStart), std::memory_order_relaxed);
    _batches.fetch_add(1, std::memory_order_relaxed);
    _jobs.fetch_add(batch.size(), std::memory_order_relaxed);
    // The answers go out from a thread of their own, so the writer can start the next batch.
    bool first = false;
    {
      std::lock_guard lock(_answerMutex);
      first = _answers.empty();
      for (Job& job : batch) _answers.push_back(Answer{std::move(job.done), job.error});
    }
    if (first) _answerWake.notify_one();
    batch.clear();  // keeps its room: the queue gets it back at the next swap
  }
}

void SqliteStore::AnswerLoop() {
  pthread_setname_np(pthread_self(), "quaro-answers");
  std::vector<Answer> answers;
  while (true) {
    {
      std::unique_lock lock(_answerMutex);
      _answerWake.wait(lock, [&] { return _answersStopping || !_answers.empty(); });
      if (_answers.empty()) return;  // stopping and all answered
      answers.swap(_answers);
    }
    for (Answer& answer : answers) {
      try {
        answer.done(answer.error);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "quaro-server: an answer failed: %s\n", error.what());
      } catch (...) {
        std::fprintf(stderr, "quaro-server: an answer failed\n");
      }
    }
    answers.clear();
  }
}

void SqliteStore::RunJob(Job& job) {
  try {
    _conn->Exec("SAVEPOINT job");
  } catch (...) {
    job.error = std::current_exception();
    return;
  }
  try {
    job.work(*_conn);
    _conn->Exec("RELEASE job");
  } catch (...) {
    job.error = std::current_exception();
    // Undo this job alone. When that fails while the transaction is still open, part of the
    // job may remain, so the batch must not commit.
    try {
      _conn->Exec("ROLLBACK TO job");
      _conn->Exec("RELEASE job");
    } catch (const StoreError&) {
      if (_conn->InTransaction()) throw;
    }
  }
}

std::chrono::steady_clock::time_point SqliteStore::RunBatch(std::vector<Job>& batch) {
  try {
    _conn->Exec("BEGIN IMMEDIATE");
  } catch (...) {
    for (Job& job : batch) job.error = std::current_exception();
    return std::chrono::steady_clock::now();
  }
  std::exception_ptr lost;  // why the whole transaction is gone, if it is
  for (Job& job : batch) {
    if (lost) {
      job.error = lost;
      continue;
    }
    try {
      RunJob(job);
    } catch (...) {
      lost = std::current_exception();
    }
    // Some failures (a full disk, an I/O error) make SQLite roll the whole transaction back:
    // the jobs before this one are gone too and must not be acknowledged.
    if (!lost && !_conn->InTransaction())
      lost = std::make_exception_ptr(StoreError("SQLite rolled the transaction back"));
  }
  const auto commitStart = std::chrono::steady_clock::now();
  try {
    if (lost) std::rethrow_exception(lost);
    _conn->Exec("COMMIT");
  } catch (...) {
    // Nothing of this batch is durable: every caller hears a failure, none an acknowledgement.
    const auto error = std::current_exception();
    for (Job& job : batch)
      if (!job.error) job.error = error;
    if (_conn->InTransaction()) {
      try {
        _conn->Exec("ROLLBACK");
      } catch (const StoreError& rollback) {
        std::fprintf(stderr, "quaro-server: SQLite rollback failed: %s\n", rollback.what());
      }
    }
  }
  return commitStart;
}

}  // namespace server
