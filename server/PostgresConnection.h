#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "server/SqlConnection.h"

struct pg_conn;

namespace server {

// One libpq connection. Statements are prepared on the server once per connection; values
// travel as bound text parameters.
class PostgresConnection final : public SqlConnection {
 public:
  static std::unique_ptr<PostgresConnection> Open(const std::string& url);
  ~PostgresConnection() override;
  PostgresConnection(const PostgresConnection&) = delete;
  PostgresConnection& operator=(const PostgresConnection&) = delete;

  SqlDialect Dialect() const override { return SqlDialect::Postgres; }
  void Exec(const std::string& sql) override;
  std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& params) override;
  bool Broken() const;
  // Reconnects after a lost connection; prepared statements are made again on demand.
  bool Reset();

 private:
  explicit PostgresConnection(pg_conn* conn) : _conn(conn) {}

  pg_conn* _conn;
  std::unordered_map<std::string, std::string> _prepared;  // sql → statement name
};

}  // namespace server
