#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "server/SqlConnection.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_vfs;

namespace server {

// One SQLite connection in WAL mode. By default with synchronous=FULL, so a committed
// transaction survives a killed process and a power cut. Statements are prepared once and kept.
class SqliteConnection final : public SqlConnection {
 public:
  enum class Sync {
    Full,      // every COMMIT waits for the disk
    External,  // COMMIT only writes the log; whoever commits syncs it (SyncLog) before trusting it
  };
  static std::unique_ptr<SqliteConnection> Open(const std::string& path, Sync sync = Sync::Full);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  SqlDialect Dialect() const override { return SqlDialect::Sqlite; }
  // A single statement is prepared once and kept, like a query; a script runs as it stands.
  void Exec(std::string_view sql) override;
  using SqlConnection::Query;
  SqlRows Query(std::string_view sql, std::span<const SqlValue> params) override;
  using SqlConnection::Insert;
  // The rowid SQLite assigned: RETURNING would gather its rows in a temporary table first.
  std::int64_t Insert(std::string_view sql, std::span<const SqlValue> params) override;
  // False once a transaction ended, also when SQLite rolled it back by itself after an error.
  bool InTransaction() const;

  // Called after each commit with the frames now in the write-ahead log. Replaces SQLite's own
  // checkpoints after a commit: whoever sets it decides when to checkpoint.
  void OnCommit(std::function<void(int walFrames)> hook);
  // Copies what it can from the log into the database file without waiting for any lock.
  // True when the whole log is in the file, so the next writer starts the log afresh.
  bool Checkpoint();
  // The write-ahead log's file, as SQLite names it.
  std::string LogPath() const;
  // The file system SQLite reaches the files through (the operating system's, unless a test
  // put a layer of its own underneath); whoever syncs the log by hand goes through it too.
  sqlite3_vfs* FileSystem() const;

 private:
  explicit SqliteConnection(sqlite3* db) : _db(db) {}
  // Null, for `whole` text, when it is a script rather than one statement.
  sqlite3_stmt* Prepare(std::string_view sql, bool whole);
  sqlite3_stmt* Bind(std::string_view sql, std::span<const SqlValue> params);
  void Step(sqlite3_stmt* stmt, SqlRows* rows);

  sqlite3* _db;
  std::unordered_map<std::string, sqlite3_stmt*, SqlTextHash, std::equal_to<>> _statements;
  std::function<void(int)> _onCommit;
};

}  // namespace server
