#include "server/PostgresStore.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "server/SqlSchema.h"

namespace server {
namespace {

std::exception_ptr RunTransaction(PostgresConnection& conn, const std::function<void(SqlConnection&)>& work) {
  for (int attempt = 0;; ++attempt) {
    bool committing = false;
    try {
      if (conn.Broken() && !conn.Reset()) throw StoreError("PostgreSQL connection lost");
      conn.Exec("BEGIN");
      try {
        work(conn);
        committing = true;
        conn.Commit();
      } catch (...) {
        if (!conn.Broken()) {
          try {
            conn.Exec("ROLLBACK");
          } catch (const StoreError&) {
          }
        }
        throw;
      }
      return nullptr;
    } catch (...) {
      // A pooled connection that went bad while idle (the database restarted, or this one was
      // demoted and takes no writes) is found out by the first statement sent on it. Until the
      // COMMIT is sent nothing of the work can have been kept, since PostgreSQL drops an
      // unfinished transaction with its connection: the work runs once more on a fresh one.
      // A COMMIT that got no answer may have been kept, so it is never repeated.
      if (attempt == 0 && !committing && (conn.Broken() || conn.LostWriteAccess()) && conn.Reset()) continue;
      return std::current_exception();
    }
  }
}

// How far down the queue a worker looks for players no other worker has: past it, jobs wait
// for the ones before them.
constexpr std::size_t kLookAhead = 256;

void Answer(const StoreDone& done, std::exception_ptr error) {
  try {
    done(error);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quaro-server: an answer failed: %s\n", failure.what());
  } catch (...) {
    std::fprintf(stderr, "quaro-server: an answer failed\n");
  }
}

}  // namespace

PostgresStore::PostgresStore(const std::string& url, int connections) {
  for (int i = 0; i < std::max(1, connections); ++i) _connections.push_back(PostgresConnection::Open(url));
  MigrateSchema(*_connections.front());
  try {
    for (auto& conn : _connections) _workers.emplace_back([this, c = conn.get()] { WorkerLoop(*c); });
  } catch (...) {
    // A constructor that throws gets no destructor call, and destroying a joinable thread ends the
    // process, so the workers already started are joined here.
    Stop();
    throw;
  }
}

PostgresStore::~PostgresStore() { Stop(); }

void PostgresStore::Stop() {
  {
    std::lock_guard lock(_mutex);
    _stopping = true;
  }
  _wake.notify_all();
  for (std::thread& worker : _workers) worker.join();
  _workers.clear();
}

void PostgresStore::Enqueue(Job job) {
  {
    std::unique_lock lock(_mutex);
    if (!_stopping) {
      _queue.push_back(std::move(job));
      lock.unlock();
      _wake.notify_one();
      return;
    }
  }
  job.done(std::make_exception_ptr(StoreError("the store is shutting down")));
}

void PostgresStore::Submit(std::function<void(SqlConnection&)> work, StoreDone done) {
  Enqueue(Job{std::move(work), std::move(done), {}});
}

void PostgresStore::SubmitForPlayer(std::string_view player, std::function<void(SqlConnection&)> work,
                                    StoreDone done) {
  Enqueue(Job{std::move(work), std::move(done), std::string(player)});
}

Store::BatchSizes PostgresStore::CommitBatches() const {
  BatchSizes sizes;
  sizes.bounds.assign(kBatchBounds.begin(), kBatchBounds.end());
  for (const auto& count : _batchSizes) sizes.counts.push_back(count.load(std::memory_order_relaxed));
  sizes.jobs = _jobs.load(std::memory_order_relaxed);
  return sizes;
}

std::vector<PostgresStore::Job> PostgresStore::TakeLocked() {
  std::vector<Job> taken;
  std::size_t looked = 0;
  for (auto it = _queue.begin(); it != _queue.end() && looked < kLookAhead && taken.size() < kMostPerCommit;
       ++looked) {
    if (it->player.empty()) {
      if (!taken.empty()) {  // it commits alone: the next worker takes it
        ++it;
        continue;
      }
      taken.push_back(std::move(*it));
      _queue.erase(it);
      break;
    }
    // A player's jobs run one after another, in the order they came.
    if (!_playersInWork.insert(it->player).second) {
      ++it;
      continue;
    }
    taken.push_back(std::move(*it));
    it = _queue.erase(it);
  }
  return taken;
}

void PostgresStore::Run(PostgresConnection& conn, std::vector<Job>& jobs) {
  auto counted = [&](std::size_t size) {
    _jobs.fetch_add(size, std::memory_order_relaxed);
    std::size_t bucket = 0;
    while (bucket < kBatchBounds.size() && size > kBatchBounds[bucket]) ++bucket;
    _batchSizes[bucket].fetch_add(1, std::memory_order_relaxed);
  };
  if (jobs.size() > 1) {
    bool committing = false;
    try {
      if (conn.Broken() && !conn.Reset()) throw StoreError("PostgreSQL connection lost");
      conn.Exec("BEGIN");
      for (Job& job : jobs) {
        job.work(conn);
        conn.EndWork();
        // Holding the rows of the work before, a lock held elsewhere is not waited for: another
        // server's transaction could be waiting for one of ours (a player answered by two
        // servers at once). The work is then undone and each job runs alone, waiting as it may.
        conn.SetWaitsForLocks(false);
      }
      conn.SetWaitsForLocks(true);
      committing = true;
      conn.Commit();
      counted(jobs.size());
      for (Job& job : jobs) Answer(job.done, nullptr);
      return;
    } catch (...) {
      conn.SetWaitsForLocks(true);
      if (committing && conn.Broken()) {
        // The COMMIT went out and no answer came: it may have been kept, so nothing runs again.
        const std::exception_ptr error = std::current_exception();
        for (Job& job : jobs) Answer(job.done, error);
        return;
      }
      if (!conn.Broken()) {
        try {
          conn.Exec("ROLLBACK");
        } catch (const StoreError&) {
        }
      }
      // Nothing of it was kept: each job again, alone, so a failure undoes only itself.
    }
  }
  for (Job& job : jobs) {
    const std::exception_ptr error = RunTransaction(conn, job.work);
    counted(1);
    Answer(job.done, error);
  }
}

void PostgresStore::WorkerLoop(PostgresConnection& conn) {
  pthread_setname_np(pthread_self(), "quaro-store");
  std::unique_lock lock(_mutex);
  while (true) {
    std::vector<Job> jobs = TakeLocked();
    if (jobs.empty()) {
      if (_stopping && _queue.empty()) return;  // stopping and drained
      _wake.wait(lock);
      continue;
    }
    // More queued than this worker took: another worker may take it.
    const bool more = !_queue.empty();
    lock.unlock();
    if (more) _wake.notify_one();
    Run(conn, jobs);
    lock.lock();
    for (const Job& job : jobs)
      if (!job.player.empty()) _playersInWork.erase(job.player);
    // A worker waiting to stop may be waiting for these players' queued work.
    if (_stopping) _wake.notify_all();
  }
}

}  // namespace server
