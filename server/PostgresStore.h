#pragma once
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "server/PostgresConnection.h"
#include "server/Store.h"

namespace server {

// A pool of libpq connections; each call takes one, runs one transaction and gives it back.
// A player's row is locked (SELECT … FOR UPDATE) for the length of the transaction, so two
// requests of the same player never interleave, across threads or across server processes.
class PostgresStore final : public Store {
 public:
  PostgresStore(const std::string& url, int connections);

  std::string_view Kind() const override { return "postgresql"; }
  void CreatePlayer(const PlayerRow& row) override;
  bool WithPlayer(const std::string& uuid, std::int64_t nowMs, const std::function<void(PlayerTx&)>& work) override;
  bool Healthy() override;
  std::vector<PayoutRow> PendingPayouts() override;
  bool MarkPayoutPaid(std::int64_t id, std::int64_t nowMs) override;
  std::vector<LedgerRow> Ledger(const std::string& uuid) override;

 private:
  void Run(const std::function<void(SqlConnection&)>& work);

  std::mutex _mutex;
  std::condition_variable _available;
  std::vector<std::unique_ptr<PostgresConnection>> _idle;
};

}  // namespace server
