#include "server/SqliteStore.h"

#include <pthread.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <time.h>

#include <cerrno>
#include <cstring>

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
// A transaction commits after this many jobs even while the log is still being synced.
constexpr std::size_t kMostPerCommit = 4096;
// Threads that sync the log and answer. With one, every job that arrived during a sync waits for
// the next commit, and those that come only once their answers are out (a client with a fixed
// number of connections sends its next request then) find the writer idle meanwhile; a second
// sync lets part of that work commit and be answered while the first is still under way.
// Measured with server_bench (keyed credits, 512 connections): one thread 175-180k credits/s with
// the writer 80 % busy, two 191-197k at 88-92 %; three no better than two.
constexpr int kAnswerThreads = 2;
// A second sync starts, while one is under way, only once this many jobs wait for it: a smaller
// commit costs more than it saves (32: 190k; 64: 197k; 128: 192k credits/s), and a lone request
// still commits at once whenever no sync is under way.
constexpr std::size_t kSecondSyncAfter = 64;

std::int64_t Nanos(std::chrono::steady_clock::duration d) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}
}  // namespace

SqliteStore::LogFile::~LogFile() { Close(); }

void SqliteStore::LogFile::Close() {
  if (_file == nullptr) return;
  if (_file->pMethods) _file->pMethods->xClose(_file);
  sqlite3_free(_file);
  _file = nullptr;
}

bool SqliteStore::LogFile::Sync(std::string* error) {
  // The log is the same file for as long as the store has it open; should it ever have been
  // replaced, the new one is the one to sync.
  struct stat now{};
  if (::stat(_path.c_str(), &now) != 0) {
    *error = "cannot find the SQLite log " + _path + ": " + std::strerror(errno);
    return false;
  }
  if (_file == nullptr || static_cast<std::uint64_t>(now.st_ino) != _inode) {
    Close();
    _file = static_cast<sqlite3_file*>(sqlite3_malloc(_files->szOsFile));
    if (_file == nullptr) {
      *error = "no memory to open the SQLite log " + _path;
      return false;
    }
    std::memset(_file, 0, static_cast<std::size_t>(_files->szOsFile));
    if (_files->xOpen(_files, _path.c_str(), _file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_WAL, nullptr) != SQLITE_OK) {
      *error = "cannot open the SQLite log " + _path + ": " + std::strerror(errno);
      Close();
      return false;
    }
    _inode = static_cast<std::uint64_t>(now.st_ino);
  }
  // A data-only sync: fdatasync on the operating system's file system.
  const int rc = _file->pMethods->xSync(_file, SQLITE_SYNC_NORMAL | SQLITE_SYNC_DATAONLY);
  if (rc != SQLITE_OK) {
    *error = "the disk did not take the SQLite log " + _path + ": " + sqlite3_errstr(rc);
    return false;
  }
  return true;
}

SqliteStore::SqliteStore(const std::string& path)
    : _conn(SqliteConnection::Open(path, SqliteConnection::Sync::External)) {
  MigrateSchema(*_conn);
  for (int i = 0; i < kAnswerThreads; ++i) _logs.push_back(std::make_unique<LogFile>(_conn->FileSystem(), _conn->LogPath()));
  {
    // What the schema set-up wrote is on disk before the first request is taken.
    std::string failure;
    if (!_logs.front()->Sync(&failure)) throw StoreError(failure);
  }
  _checkpointConn = SqliteConnection::Open(path);
  // The writer is the only one changing players, so it keeps the rows it wrote (checked against
  // other connections' commits at every transaction).
  _conn->KeepRows(true);
  _conn->OnCommit([this](int walFrames) { AfterCommit(walFrames); });
  _checkpointer = std::thread([this] { CheckpointLoop(); });
  for (int i = 0; i < kAnswerThreads; ++i) _answerers.emplace_back([this, i] { AnswerLoop(*_logs[static_cast<std::size_t>(i)]); });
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
  for (std::thread& t : _answerers) t.join();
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

Store::BatchSizes SqliteStore::CommitBatches() const {
  BatchSizes sizes;
  sizes.bounds.assign(kBatchBounds.begin(), kBatchBounds.end());
  for (const auto& count : _batchSizes) sizes.counts.push_back(count.load(std::memory_order_relaxed));
  sizes.jobs = _jobs.load(std::memory_order_relaxed);
  return sizes;
}

SqliteStore::WriterStats SqliteStore::Stats() const {
  WriterStats stats;
  stats.batches = _batches.load(std::memory_order_relaxed);
  stats.jobs = _jobs.load(std::memory_order_relaxed);
  stats.workSeconds = static_cast<double>(_workNanos.load(std::memory_order_relaxed)) * 1e-9;
  stats.commitSeconds = static_cast<double>(_commitNanos.load(std::memory_order_relaxed)) * 1e-9;
  stats.syncs = _syncs.load(std::memory_order_relaxed);
  stats.syncSeconds = static_cast<double>(_syncNanos.load(std::memory_order_relaxed)) * 1e-9;
  clockid_t clock;
  timespec used{};
  if (pthread_getcpuclockid(const_cast<std::thread&>(_writer).native_handle(), &clock) == 0 &&
      clock_gettime(clock, &used) == 0)
    stats.cpuSeconds = static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
  return stats;
}

void SqliteStore::WriterLoop() {
  pthread_setname_np(pthread_self(), "quaro-store");
  std::vector<Job> incoming;
  while (true) {
    bool commitNow = false;
    {
      std::unique_lock lock(_mutex);
      // Jobs run as they come; the transaction commits when no sync is under way, or when
      // enough jobs wait for a second one, so everything that arrived meanwhile shares it.
      const auto syncFree = [&] {
        return _syncsBusy == 0 ||
               (_syncsBusy < kAnswerThreads && _open.size() + _queue.size() + incoming.size() >= kSecondSyncAfter);
      };
      _wake.wait(lock, [&] { return _stopping || !_queue.empty() || (_openTx && syncFree()); });
      if (_queue.empty() && !_openTx) return;  // stopping and drained
      incoming.swap(_queue);
      commitNow = _openTx || !incoming.empty();
      commitNow = commitNow && (syncFree() || _stopping || _open.size() + incoming.size() >= kMostPerCommit);
      if (commitNow) ++_syncsBusy;
    }
    const auto started = std::chrono::steady_clock::now();
    RunJobs(incoming);
    incoming.clear();  // keeps its room: the queue gets it back at the next swap
    const auto commitStart = std::chrono::steady_clock::now();
    _workNanos.fetch_add(Nanos(commitStart - started), std::memory_order_relaxed);
    if (!commitNow) continue;
    CommitOpen();
    _commitNanos.fetch_add(Nanos(std::chrono::steady_clock::now() - commitStart), std::memory_order_relaxed);
  }
}

void SqliteStore::AnswerLoop(LogFile& log) {
  pthread_setname_np(pthread_self(), "quaro-answers");
  std::vector<Answer> answers;
  while (true) {
    int taken = 0;
    {
      std::unique_lock lock(_answerMutex);
      _answerWake.wait(lock, [&] { return _answersStopping || !_answers.empty(); });
      if (_answers.empty()) return;  // stopping and all answered
      answers.swap(_answers);
      taken = _committed;
      _committed = 0;
    }
    // One sync makes every commit handed over so far durable; only then is any of it answered.
    bool anyCommitted = false;
    for (const Answer& answer : answers) anyCommitted = anyCommitted || !answer.error;
    if (anyCommitted) {
      const auto syncStart = std::chrono::steady_clock::now();
      std::string failure;
      if (!log.Sync(&failure)) {
        std::fprintf(stderr, "quaro-server: %s\n", failure.c_str());
        const auto error = std::make_exception_ptr(StoreError(failure));
        for (Answer& answer : answers)
          if (!answer.error) answer.error = error;
      }
      _syncNanos.fetch_add(Nanos(std::chrono::steady_clock::now() - syncStart), std::memory_order_relaxed);
      _syncs.fetch_add(1, std::memory_order_relaxed);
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
    {
      std::lock_guard lock(_mutex);
      _syncsBusy -= taken;
    }
    _wake.notify_one();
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
    _conn->ForgetRows();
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

void SqliteStore::RunJobWithoutSavepoint(Job& job) {
  try {
    job.work(*_conn);
    return;
  } catch (...) {
    job.error = std::current_exception();
    _conn->ForgetRows();
  }
  // Part of the failed job may be in the transaction: undo all of it and run the jobs before it
  // again, each in a savepoint of its own from now on, so that a later failure undoes only itself.
  // SQLite may have rolled the transaction back itself; the caller then fails the whole batch.
  if (!_conn->InTransaction()) return;
  _conn->Exec("ROLLBACK");
  _conn->Exec("BEGIN IMMEDIATE");
  _careful = true;
  for (Job& earlier : _open)
    if (!earlier.error) RunJob(earlier);
}

void SqliteStore::RunJobs(std::vector<Job>& jobs) {
  if (jobs.empty()) return;
  if (!_openTx) {
    try {
      _conn->Exec("BEGIN IMMEDIATE");
      _openTx = true;
      _lost = nullptr;
      _careful = false;
      // Another connection's commit (a tool, a second process by mistake) may have changed rows
      // the writer kept: then they are read afresh.
      const auto version = _conn->Query("PRAGMA data_version", {});
      const std::int64_t seen = version.empty() ? -1 : AsInt(version[0][0]);
      if (seen != _dataVersion) _conn->ForgetRows();
      _dataVersion = seen;
    } catch (...) {
      const auto error = std::current_exception();
      for (Job& job : jobs) {
        job.error = error;
        _open.push_back(std::move(job));
      }
      // Nothing to commit, but these still need their answers.
      _openTx = true;
      _lost = error;
      return;
    }
  }
  for (Job& job : jobs) {
    if (_lost) {
      job.error = _lost;
    } else {
      // Almost every job succeeds: it runs without a savepoint (two statements fewer and no
      // copy of the pages it changes), and only a failure pays for running the others again.
      try {
        if (_careful)
          RunJob(job);
        else
          RunJobWithoutSavepoint(job);
      } catch (...) {
        _lost = std::current_exception();
      }
      // Some failures (a full disk, an I/O error) make SQLite roll the whole transaction back:
      // the jobs before this one are gone too and must not be acknowledged.
      if (!_lost && !_conn->InTransaction())
        _lost = std::make_exception_ptr(StoreError("SQLite rolled the transaction back"));
      if (_lost) _conn->ForgetRows();
    }
    _open.push_back(std::move(job));
  }
}

void SqliteStore::CommitOpen() {
  try {
    if (_lost) std::rethrow_exception(_lost);
    _conn->Exec("COMMIT");
  } catch (...) {
    // Nothing of this batch is kept: every caller hears a failure, none an acknowledgement.
    _conn->ForgetRows();
    const auto error = std::current_exception();
    for (Job& job : _open)
      if (!job.error) job.error = error;
    if (_conn->InTransaction()) {
      try {
        _conn->Exec("ROLLBACK");
      } catch (const StoreError& rollback) {
        std::fprintf(stderr, "quaro-server: SQLite rollback failed: %s\n", rollback.what());
      }
    }
  }
  _batches.fetch_add(1, std::memory_order_relaxed);
  _jobs.fetch_add(_open.size(), std::memory_order_relaxed);
  std::size_t bucket = 0;
  while (bucket < kBatchBounds.size() && _open.size() > kBatchBounds[bucket]) ++bucket;
  _batchSizes[bucket].fetch_add(1, std::memory_order_relaxed);
  // The answers go out from a thread of their own, after it has synced the log, while the
  // writer goes on with the next jobs.
  bool first = false;
  {
    std::lock_guard lock(_answerMutex);
    first = _answers.empty();
    for (Job& job : _open) _answers.push_back(Answer{std::move(job.done), job.error});
    ++_committed;
  }
  if (first) _answerWake.notify_one();
  _open.clear();
  _lost = nullptr;
  _openTx = false;
}

}  // namespace server
