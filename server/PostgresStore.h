#pragma once
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/PostgresConnection.h"
#include "server/Store.h"

namespace server {

// A pool of worker threads, one libpq connection each; a worker takes the next job, runs it in
// one transaction and calls its `done` after the COMMIT. A player's row is locked (SELECT … FOR
// UPDATE) for the length of the transaction, so two requests of the same player never
// interleave, across workers or across server processes.
class PostgresStore final : public Store {
 public:
  PostgresStore(const std::string& url, int connections);
  // Runs and answers everything submitted so far, then closes the connections.
  ~PostgresStore() override;

  std::string_view Kind() const override { return "postgresql"; }
  void Submit(std::function<void(SqlConnection&)> work, StoreDone done) override;

 private:
  struct Job {
    std::function<void(SqlConnection&)> work;
    StoreDone done;
  };
  void WorkerLoop(PostgresConnection& conn);
  void Stop();

  std::vector<std::unique_ptr<PostgresConnection>> _connections;
  std::mutex _mutex;
  std::condition_variable _wake;
  std::deque<Job> _queue;
  bool _stopping = false;
  std::vector<std::thread> _workers;
};

}  // namespace server
