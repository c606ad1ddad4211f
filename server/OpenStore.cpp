// Opening a store by its URL, and the waiting calls every store shares, built on Submit.
#include <future>

#include "server/PostgresStore.h"
#include "server/SqlPlayerOps.h"
#include "server/SqliteStore.h"

namespace server {

// Chooses the store by URL prefix; rfind(prefix, 0) == 0 is a starts-with test. What follows
// "sqlite:" is the file path, so "sqlite:data/q.db" opens "data/q.db", while a PostgreSQL URL is
// handed on whole.
std::unique_ptr<Store> OpenStore(const StoreOptions& options) {
  const std::string& url = options.url;
  if (url.rfind("sqlite:", 0) == 0) {
    const std::string path = url.substr(7);
    if (path.empty()) throw StoreError("--db sqlite: needs a file path, e.g. sqlite:quaro.db");
    return std::make_unique<SqliteStore>(path);
  }
  if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0)
    return std::make_unique<PostgresStore>(url, options.connections);
  throw StoreError("--db must be sqlite:PATH or postgresql://…");
}

// Turns the callback style of Submit into a blocking call: it waits until the callback has run and
// rethrows the job's exception here. That wait is what lets the callers below capture locals by
// reference. Do not call it from inside a job: that worker would wait for another one, and with a
// single PostgreSQL worker the wait never ends.
void Store::Run(std::function<void(SqlConnection&)> work) {
  // The callback holds the promise too: this thread may return the moment the answer is set,
  // while the store's thread is still inside the callback.
  auto finished = std::make_shared<std::promise<void>>();
  std::future<void> answer = finished->get_future();
  Submit(std::move(work), [finished](std::exception_ptr error) {
    if (error)
      finished->set_exception(error);
    else
      finished->set_value();
  });
  answer.get();
}

namespace {
// A real write, committed like a credit: a database that still answers reads while its disk is
// full, or that has been made read-only, fails it just as it fails every change.
void HealthWrite(SqlConnection& conn) { conn.Query("UPDATE schema_version SET version = version", {}); }
}  // namespace

void Store::CheckHealth(std::function<void(std::exception_ptr)> done) { Submit(HealthWrite, std::move(done)); }

void Store::CreatePlayer(const PlayerRow& row) {
  Run([&row](SqlConnection& conn) { sql::InsertPlayer(conn, row); });
}

bool Store::WithPlayer(const std::string& uuid, std::int64_t nowMs, const std::function<void(PlayerTx&)>& work) {
  bool found = false;
  Run([&](SqlConnection& conn) { found = sql::RunOnPlayer(conn, uuid, nowMs, work); });
  return found;
}

bool Store::Healthy() {
  try {
    Run(HealthWrite);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::vector<PayoutRow> Store::PendingPayouts() {
  std::vector<PayoutRow> out;
  Run([&out](SqlConnection& conn) { out = sql::PendingPayouts(conn); });
  return out;
}

bool Store::MarkPayoutPaid(std::int64_t id, std::int64_t nowMs) {
  bool marked = false;
  Run([&](SqlConnection& conn) { marked = sql::MarkPayoutPaid(conn, id, nowMs); });
  return marked;
}

std::vector<LedgerRow> Store::Ledger(const std::string& uuid) {
  std::vector<LedgerRow> out;
  Run([&](SqlConnection& conn) { out = sql::Ledger(conn, uuid); });
  return out;
}

}  // namespace server
