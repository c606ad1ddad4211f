#include "server/PostgresStore.h"

#include <algorithm>

#include "server/SqlPlayerOps.h"
#include "server/SqlSchema.h"

namespace server {

PostgresStore::PostgresStore(const std::string& url, int connections) {
  for (int i = 0; i < std::max(1, connections); ++i) _idle.push_back(PostgresConnection::Open(url));
  MigrateSchema(*_idle.front());
}

void PostgresStore::Run(const std::function<void(SqlConnection&)>& work) {
  std::unique_ptr<PostgresConnection> conn;
  {
    std::unique_lock lock(_mutex);
    _available.wait(lock, [&] { return !_idle.empty(); });
    conn = std::move(_idle.back());
    _idle.pop_back();
  }
  struct GiveBack {
    PostgresStore& store;
    std::unique_ptr<PostgresConnection>& conn;
    ~GiveBack() {
      {
        std::lock_guard lock(store._mutex);
        store._idle.push_back(std::move(conn));
      }
      store._available.notify_one();
    }
  } giveBack{*this, conn};

  if (conn->Broken() && !conn->Reset()) throw StoreError("PostgreSQL connection lost");
  conn->Exec("BEGIN");
  try {
    work(*conn);
    conn->Exec("COMMIT");
  } catch (...) {
    try {
      conn->Exec("ROLLBACK");
    } catch (const StoreError&) {
    }
    throw;
  }
}

void PostgresStore::CreatePlayer(const PlayerRow& row) {
  Run([&](SqlConnection& conn) { sql::InsertPlayer(conn, row); });
}

bool PostgresStore::WithPlayer(const std::string& uuid, std::int64_t nowMs,
                               const std::function<void(PlayerTx&)>& work) {
  bool found = false;
  Run([&](SqlConnection& conn) { found = sql::RunOnPlayer(conn, uuid, nowMs, work); });
  return found;
}

bool PostgresStore::Healthy() {
  try {
    Run([](SqlConnection& conn) { conn.Query("SELECT 1", {}); });
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::vector<PayoutRow> PostgresStore::PendingPayouts() {
  std::vector<PayoutRow> out;
  Run([&](SqlConnection& conn) { out = sql::PendingPayouts(conn); });
  return out;
}

bool PostgresStore::MarkPayoutPaid(std::int64_t id, std::int64_t nowMs) {
  bool marked = false;
  Run([&](SqlConnection& conn) { marked = sql::MarkPayoutPaid(conn, id, nowMs); });
  return marked;
}

std::vector<LedgerRow> PostgresStore::Ledger(const std::string& uuid) {
  std::vector<LedgerRow> out;
  Run([&](SqlConnection& conn) { out = sql::Ledger(conn, uuid); });
  return out;
}

}  // namespace server
