#include "server/SqliteConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <charconv>

namespace server {

// Null gives 0, and so does text that doesn't start with a number or overflows; "12abc" gives 12,
// because from_chars stops at the first character it can't use.
std::int64_t AsInt(const SqlCell& cell) {
  if (cell.kind == SqlCell::Kind::Number) return cell.number;
  std::int64_t value = 0;
  if (cell.kind == SqlCell::Kind::Text) std::from_chars(cell.text.data(), cell.text.data() + cell.text.size(), value);
  return value;
}

std::string AsText(const SqlCell& cell) {
  if (cell.kind == SqlCell::Kind::Number) return std::to_string(cell.number);
  return std::string(cell.text);
}

// The first row fixes the column count for the whole result.
void SqlRows::StartRow(std::size_t columns) {
  if (_count == 0) {
    _columns = columns;
    _cells.reserve(columns);
  }
  ++_count;
}

void SqlRows::AddText(std::string_view text) {
  // Keeps an offset rather than a pointer, since appending may move _text: "ab" then "cde" are
  // stored as (0, 2) and (2, 3).
  _cells.push_back(Stored{SqlCell::Kind::Text, static_cast<std::int64_t>(_text.size()), text.size()});
  _text.append(text);
}

namespace {
// SQLite counts the memory it holds under a lock of its own around every allocation, which the
// writer pays several times a statement; nothing here reads the count. Set before SQLite starts
// (should something have started it first, it stays on: slower, not wrong).
void TurnOffMemoryCounting() {
  static const bool once = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)once;
}
}  // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::Open(const std::string& path, Sync sync) {
  TurnOffMemoryCounting();
  // The database holds every player's uuid: a new file is the owner's alone (SQLite gives its
  // log and shared-memory files the database file's mode).
  // Only a file that is not there yet is made here (O_EXCL): closing a descriptor of a file this
  // process has open through SQLite drops every lock SQLite holds on it, and then another process
  // that reads the database (an operator's sqlite3) takes itself for the last one when it closes,
  // copies the log into the file and deletes it under the server.
  if (path != ":memory:" && path.rfind("file:", 0) != 0) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw StoreError("cannot open SQLite database " + path + ": " + message);
  }
  std::unique_ptr<SqliteConnection> conn(new SqliteConnection(db));
  sqlite3_busy_timeout(db, 5000);
  conn->Exec("PRAGMA journal_mode=WAL");
  // NORMAL still syncs around checkpoints, so the file stays consistent; only the commit's own
  // sync is left to the caller.
  conn->Exec(sync == Sync::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
  conn->Exec("PRAGMA foreign_keys=ON");
  const auto mode = conn->Query("PRAGMA journal_mode", {});
  if (mode.empty() || AsText(mode[0][0]) != "wal") throw StoreError("SQLite database " + path + " refused WAL mode");
  return conn;
}

SqliteConnection::~SqliteConnection() {
  // Statements go first: sqlite3_close refuses a handle that still has unfinalized ones.
  for (auto& [sql, stmt] : _statements) sqlite3_finalize(stmt);
  sqlite3_close(_db);
}

void SqliteConnection::OnCommit(std::function<void(int walFrames)> hook) {
  _onCommit = std::move(hook);
  sqlite3_wal_hook(
      _db,
      [](void* self, sqlite3*, const char*, int frames) {
        static_cast<SqliteConnection*>(self)->_onCommit(frames);
        return SQLITE_OK;
      },
      this);
}

bool SqliteConnection::Checkpoint() {
  int logFrames = 0;
  int copied = 0;
  const int rc = sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied);
  // A passive checkpoint also returns SQLITE_OK when readers held it back: 3990 of 4000 frames
  // copied is false here.
  return rc == SQLITE_OK && copied == logFrames;
}

std::string SqliteConnection::LogPath() const {
  const char* wal = sqlite3_filename_wal(sqlite3_db_filename(_db, "main"));
  return wal ? std::string(wal) : std::string();
}

sqlite3_vfs* SqliteConnection::FileSystem() const {
  sqlite3_vfs* vfs = nullptr;
  if (sqlite3_file_control(_db, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK || vfs == nullptr)
    vfs = sqlite3_vfs_find(nullptr);
  return vfs;
}

bool SqliteConnection::InTransaction() const { return sqlite3_get_autocommit(_db) == 0; }

void SqliteConnection::Exec(std::string_view sql) {
  // Null means a script or text that didn't compile; sqlite3_exec then runs it or reports the
  // error.
  if (sqlite3_stmt* stmt = Prepare(sql, true)) return Step(stmt, nullptr);
  const std::string script(sql);
  char* error = nullptr;
  if (sqlite3_exec(_db, script.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : sqlite3_errmsg(_db);
    sqlite3_free(error);
    throw StoreError("SQLite: " + message);
  }
}

sqlite3_stmt* SqliteConnection::Prepare(std::string_view sql, bool whole) {
  // The key is the text as the caller wrote it, so a hit skips the placeholder rewrite.
  auto it = _statements.find(sql);
  if (it != _statements.end()) return it->second;
  // The statements are written with $N placeholders; SQLite's numbered form is ?N.
  std::string text(sql);
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '$' && text[i + 1] >= '0' && text[i + 1] <= '9') text[i] = '?';
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v3(_db, text.c_str(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                         &tail) != SQLITE_OK) {
    if (whole) return nullptr;  // a script may need its first statements run before the rest compiles
    throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(_db));
  }
  // Trailing blanks and semicolons still count as one statement: "COMMIT; " passes, "BEGIN;
  // COMMIT" doesn't. Empty text or a lone comment compiles to a null statement.
  const bool more = tail && std::string_view(tail).find_first_not_of(" \t\r\n;") != std::string_view::npos;
  if (more || stmt == nullptr) {
    sqlite3_finalize(stmt);
    if (whole) return nullptr;
    throw StoreError("SQLite: a query must be one statement");
  }
  _statements.emplace(std::string(sql), stmt);
  return stmt;
}

void SqliteConnection::Step(sqlite3_stmt* stmt, SqlRows* rows) {
  while (true) {
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) {
      // Copied before the reset, which may overwrite the connection's error message.
      std::string message = sqlite3_errmsg(_db);
      sqlite3_reset(stmt);
      sqlite3_clear_bindings(stmt);
      throw StoreError("SQLite: " + message);
    }
    if (rows == nullptr) continue;
    const int columns = sqlite3_column_count(stmt);
    rows->StartRow(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) {
      switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_NULL: rows->AddNull(); break;
        case SQLITE_INTEGER: rows->AddNumber(sqlite3_column_int64(stmt, c)); break;
        // Floats and blobs are read as text too. The byte count is asked for after the text,
        // because the conversion can change it.
        default: {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          rows->AddText(std::string_view(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
        }
      }
    }
  }
  sqlite3_reset(stmt);
  // The bound text is borrowed from the caller: let go of it before the caller does.
  sqlite3_clear_bindings(stmt);
}

sqlite3_stmt* SqliteConnection::Bind(std::string_view sql, std::span<const SqlValue> params) {
  sqlite3_stmt* stmt = Prepare(sql, false);
  for (std::size_t i = 0; i < params.size(); ++i) {
    // SQLite counts parameters from 1, so params[0] fills $1.
    const int index = static_cast<int>(i) + 1;
    const SqlValue& value = params[i];
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::nullptr_t>(value)) {
      rc = sqlite3_bind_null(stmt, index);
    } else if (const auto* number = std::get_if<std::int64_t>(&value)) {
      rc = sqlite3_bind_int64(stmt, index, *number);
    } else {
      const auto text = std::get<std::string_view>(value);
      // A null pointer would bind SQL NULL; empty text is still text.
      rc = sqlite3_bind_text(stmt, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                             SQLITE_STATIC);
    }
    if (rc != SQLITE_OK) {
      // The statement stays in the cache, so it must not keep pointers to the caller's text.
      sqlite3_clear_bindings(stmt);
      throw StoreError(std::string("SQLite bind: ") + sqlite3_errmsg(_db));
    }
  }
  return stmt;
}

SqlRows SqliteConnection::Query(std::string_view sql, std::span<const SqlValue> params) {
  SqlRows rows;
  Step(Bind(sql, params), &rows);
  return rows;
}

std::int64_t SqliteConnection::Insert(std::string_view sql, std::span<const SqlValue> params) {
  Step(Bind(sql, params), nullptr);
  // The rowid belongs to the connection, not the statement: if this one inserted no row, an
  // earlier insert's rowid comes back.
  return sqlite3_last_insert_rowid(_db);
}

}  // namespace server
