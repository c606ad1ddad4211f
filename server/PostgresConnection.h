#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/SqlConnection.h"

struct pg_conn;
struct pg_result;

namespace server {

// One libpq connection. Statements are prepared on the server once per connection; values
// travel as bound text parameters. A transaction costs few exchanges with the database: BEGIN
// waits to go with the first statement, and the writes whose rows nobody reads (Write) go with
// the next statement or the COMMIT, all in one pipeline.
class PostgresConnection final : public SqlConnection {
 public:
  static std::unique_ptr<PostgresConnection> Open(const std::string& url);
  ~PostgresConnection() override;
  PostgresConnection(const PostgresConnection&) = delete;
  PostgresConnection& operator=(const PostgresConnection&) = delete;

  SqlDialect Dialect() const override { return SqlDialect::Postgres; }
  void Exec(std::string_view sql) override;
  using SqlConnection::Query;
  SqlRows Query(std::string_view sql, std::span<const SqlValue> params) override;
  using SqlConnection::Write;
  void Write(std::string_view sql, std::span<const SqlValue> params) override;
  using SqlConnection::ReadAhead;
  void ReadAhead(std::string_view sql, std::span<const SqlValue> params) override;
  using SqlConnection::Insert;
  std::int64_t Insert(std::string_view sql, std::span<const SqlValue> params) override;
  // COMMIT, failing when the server rolled the transaction back instead.
  void Commit();
  // One request's work in the transaction is done: what it read ahead and left unasked is let
  // go, so the next request's work never takes it for its own.
  void EndWork() { _ahead.clear(); }
  bool WaitsForLocks() const override { return _waitsForLocks; }
  void SetWaitsForLocks(bool waits) { _waitsForLocks = waits; }
  bool Broken() const;
  // The last statement failed because this server takes no writes (a standby, or a primary
  // since demoted): a new connection finds the one that does.
  bool LostWriteAccess() const { return _lastState == "25006"; }
  // Reconnects after a lost connection; prepared statements are made again on demand.
  bool Reset();

 private:
  explicit PostgresConnection(pg_conn* conn) : _conn(conn) {}

  [[noreturn]] void Fail(::pg_result* result);
  // A statement held back, as it will be sent.
  struct Held {
    std::string name;  // the prepared statement's; empty for BEGIN and COMMIT
    std::string sql;   // set when it is still to be prepared
    std::vector<std::string> values;
    std::vector<bool> nulls;
    bool ahead = false;  // read ahead: its rows are kept for a later Query
  };
  static std::string AheadKey(const Held& held);
  Held Hold(std::string_view sql, std::span<const SqlValue> params);
  // Sends what is held and then `last` (if any) in one pipeline; the rows of `last`. Throws the
  // first failure once every result is read; `last` then counts as failed too.
  SqlRows Flush(Held* last, std::string* lastTag = nullptr);

  pg_conn* _conn;
  std::string _lastState;  // SQLSTATE of the last failed statement
  bool _beginHeld = false;
  bool _waitsForLocks = true;
  int _statements = 0;  // names prepared statements: never one twice on a connection
  std::vector<Held> _held;
  std::unordered_map<std::string, SqlRows> _ahead;  // rows read ahead, by AheadKey
  std::unordered_map<std::string, std::string, SqlTextHash, std::equal_to<>> _prepared;  // sql → statement name
};

}  // namespace server
