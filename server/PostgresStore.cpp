#include "server/PostgresStore.h"

#include <pthread.h>

#include <algorithm>
#include <cstdio>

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

}  // namespace

PostgresStore::PostgresStore(const std::string& url, int connections) {
  for (int i = 0; i < std::max(1, connections); ++i) _connections.push_back(PostgresConnection::Open(url));
  MigrateSchema(*_connections.front());
  try {
    for (auto& conn : _connections) _workers.emplace_back([this, c = conn.get()] { WorkerLoop(*c); });
  } catch (...) {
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

void PostgresStore::Submit(std::function<void(SqlConnection&)> work, StoreDone done) {
  {
    std::unique_lock lock(_mutex);
    if (!_stopping) {
      _queue.push_back(Job{std::move(work), std::move(done)});
      lock.unlock();
      _wake.notify_one();
      return;
    }
  }
  done(std::make_exception_ptr(StoreError("the store is shutting down")));
}

void PostgresStore::WorkerLoop(PostgresConnection& conn) {
  pthread_setname_np(pthread_self(), "quaro-store");
  while (true) {
    Job job;
    {
      std::unique_lock lock(_mutex);
      _wake.wait(lock, [&] { return _stopping || !_queue.empty(); });
      if (_queue.empty()) return;  // stopping and drained
      job = std::move(_queue.front());
      _queue.pop_front();
    }
    const std::exception_ptr error = RunTransaction(conn, job.work);
    try {
      job.done(error);
    } catch (const std::exception& failure) {
      std::fprintf(stderr, "quaro-server: an answer failed: %s\n", failure.what());
    } catch (...) {
      std::fprintf(stderr, "quaro-server: an answer failed\n");
    }
  }
}

}  // namespace server
