#include "server/SqliteStore.h"

#include <chrono>

#include "server/SqlPlayerOps.h"
#include "server/SqlSchema.h"

namespace server {

namespace {
constexpr auto kBusyWindow = std::chrono::milliseconds(2);
constexpr auto kGatherWait = std::chrono::microseconds(150);
}  // namespace

struct SqliteStore::Job {
  const std::function<void(SqlConnection&)>* work = nullptr;
  std::exception_ptr error;
  std::binary_semaphore finished{0};  // each caller is woken alone, not the whole crowd
};

SqliteStore::SqliteStore(const std::string& path) : _conn(SqliteConnection::Open(path)) {
  MigrateSchema(*_conn);
  _writer = std::thread([this] { WriterLoop(); });
}

SqliteStore::~SqliteStore() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  _wake.notify_all();
  _writer.join();
}

void SqliteStore::Run(const std::function<void(SqlConnection&)>& work) {
  Job job;
  job.work = &work;
  {
    std::lock_guard lock(_mutex);
    if (_stopping) throw StoreError("the store is shutting down");
    _queue.push_back(&job);
  }
  _wake.notify_one();
  job.finished.acquire();
  if (job.error) std::rethrow_exception(job.error);
}

void SqliteStore::WriterLoop() {
  while (true) {
    std::deque<Job*> batch;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [&] { return _stopping || !_queue.empty(); });
      if (_queue.empty()) return;  // stopping and drained
      // Under load, wait a moment for the callers that usually come together, so they share
      // one disk sync; an idle server commits at once.
      const auto now = std::chrono::steady_clock::now();
      if (now - _lastCommit < kBusyWindow && _queue.size() < _recentPeak)
        _wake.wait_until(lock, now + kGatherWait, [&] { return _stopping || _queue.size() >= _recentPeak; });
      batch.swap(_queue);
    }
    // The peak follows the load: it rises at once and falls back one step every 64 batches.
    if (++_peakAge % 64 == 0 && _recentPeak > 1) --_recentPeak;
    _recentPeak = std::max(_recentPeak, batch.size());
    RunBatch(batch);
    // A released job may be gone at once: touch none after its release.
    for (Job* job : batch) job->finished.release();
    _lastCommit = std::chrono::steady_clock::now();
  }
}

void SqliteStore::RunBatch(std::deque<Job*>& batch) {
  try {
    _conn->Exec("BEGIN IMMEDIATE");
  } catch (...) {
    for (Job* job : batch) job->error = std::current_exception();
    return;
  }
  for (Job* job : batch) {
    try {
      _conn->Exec("SAVEPOINT job");
    } catch (...) {
      job->error = std::current_exception();
      continue;
    }
    try {
      (*job->work)(*_conn);
      _conn->Exec("RELEASE job");
    } catch (...) {
      job->error = std::current_exception();
      try {
        _conn->Exec("ROLLBACK TO job");
        _conn->Exec("RELEASE job");
      } catch (const StoreError&) {
      }
    }
  }
  try {
    _conn->Exec("COMMIT");
  } catch (...) {
    // Nothing of this batch is durable: every caller hears a failure, none an acknowledgement.
    const auto error = std::current_exception();
    for (Job* job : batch)
      if (!job->error) job->error = error;
    try {
      _conn->Exec("ROLLBACK");
    } catch (const StoreError&) {
    }
  }
}

void SqliteStore::CreatePlayer(const PlayerRow& row) {
  Run([&](SqlConnection& conn) { sql::InsertPlayer(conn, row); });
}

bool SqliteStore::WithPlayer(const std::string& uuid, std::int64_t nowMs,
                             const std::function<void(PlayerTx&)>& work) {
  bool found = false;
  Run([&](SqlConnection& conn) { found = sql::RunOnPlayer(conn, uuid, nowMs, work); });
  return found;
}

bool SqliteStore::Healthy() {
  try {
    Run([](SqlConnection& conn) { conn.Query("SELECT 1", {}); });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::vector<PayoutRow> SqliteStore::PendingPayouts() {
  std::vector<PayoutRow> out;
  Run([&](SqlConnection& conn) { out = sql::PendingPayouts(conn); });
  return out;
}

bool SqliteStore::MarkPayoutPaid(std::int64_t id, std::int64_t nowMs) {
  bool marked = false;
  Run([&](SqlConnection& conn) { marked = sql::MarkPayoutPaid(conn, id, nowMs); });
  return marked;
}

std::vector<LedgerRow> SqliteStore::Ledger(const std::string& uuid) {
  std::vector<LedgerRow> out;
  Run([&](SqlConnection& conn) { out = sql::Ledger(conn, uuid); });
  return out;
}

}  // namespace server
