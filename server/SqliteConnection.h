#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "server/SqlConnection.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// One SQLite connection in WAL mode with synchronous=FULL, so a committed transaction survives
// a killed process and a power cut. Statements are prepared once and kept.
class SqliteConnection final : public SqlConnection {
 public:
  static std::unique_ptr<SqliteConnection> Open(const std::string& path);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  SqlDialect Dialect() const override { return SqlDialect::Sqlite; }
  void Exec(const std::string& sql) override;
  std::vector<SqlRow> Query(const std::string& sql, const std::vector<SqlValue>& params) override;

 private:
  explicit SqliteConnection(sqlite3* db) : _db(db) {}
  sqlite3_stmt* Prepare(const std::string& sql);

  sqlite3* _db;
  std::unordered_map<std::string, sqlite3_stmt*> _statements;
};

}  // namespace server
