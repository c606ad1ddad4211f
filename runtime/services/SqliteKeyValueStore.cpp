#include "runtime/services/SqliteKeyValueStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/services/WallClock.h"

namespace runtime {
namespace fs = std::filesystem;
namespace {

// How long a write waits for another connection's lock before it gives up.
constexpr int kBusyTimeoutMs = 2000;
// SQLite's companions of a database file; they belong to it and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

enum class OpenOutcome { Ok, Damaged, Failed };

struct Attempt {
  OpenOutcome outcome = OpenOutcome::Failed;
  std::string reason;
};

// Whether a failure at open says the file itself is the trouble. Everything counts except what
// passes by itself (another process holding the lock, a disk that failed one read), what would
// make a fresh file fail just the same (a full disk, no memory) and what is about the right to
// the file rather than its contents: setting a good file aside for those would only hide the
// player's data behind a fresh, empty store.
bool IsDamage(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_INTERRUPT:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH:
      return false;
    default:
      return true;
  }
}

std::string Describe(sqlite3* db, int rc) {
  std::string text = sqlite3_errstr(rc);
  if (db) {
    const char* message = sqlite3_errmsg(db);
    if (message && text != message) text += std::string(": ") + message;
  }
  return text;
}

std::string AsideName(const std::string& path) {
  const CalendarTime now = WallClock::Current().Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour,
                now.minute, now.second);
  const std::string base = path + ".damaged-" + stamp;
  std::string candidate = base;
  std::error_code ec;
  for (int n = 2; fs::exists(candidate, ec) || fs::exists(candidate + "-wal", ec); ++n)
    candidate = base + "-" + std::to_string(n);
  return candidate;
}

// Moves the database and its companions aside; false (with the reason) if any of them stayed.
bool MoveAside(const std::string& path, const std::string& aside, std::string& reason) {
  std::error_code ec;
  if (fs::exists(path, ec)) {
    fs::rename(path, aside, ec);
    if (ec) {
      reason = "cannot move it aside: " + ec.message();
      return false;
    }
  }
  for (const char* suffix : kCompanions) {
    const std::string companion = path + suffix;
    if (!fs::exists(companion, ec)) continue;
    fs::rename(companion, aside + suffix, ec);
    if (ec) {
      // A stale log beside a fresh file would be replayed into it: do not go on.
      reason = "cannot move " + companion + " aside: " + ec.message();
      return false;
    }
  }
  return true;
}

// An empty file is a fresh database; anything else must carry SQLite's header and at least one
// page of the smallest size.
Attempt CheckHeader(const std::string& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || size == 0) return {OpenOutcome::Ok, {}};
  static constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  char head[sizeof kMagic] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {OpenOutcome::Ok, {}};  // let SQLite say what is wrong
  const std::size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (size < 512 || got != sizeof head || std::memcmp(head, kMagic, sizeof kMagic) != 0)
    return {OpenOutcome::Damaged, "not a database file"};
  return {OpenOutcome::Ok, {}};
}

}  // namespace

struct SqliteKeyValueStore::Impl {
  std::string path;
  std::string movedAside;
  // What could still be read from a damaged file, to carry into the fresh one.
  bool salvaging = true;
  std::vector<std::pair<std::string, std::string>> salvaged;
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* set = nullptr;
  sqlite3_stmt* has = nullptr;
  sqlite3_stmt* del = nullptr;

  ~Impl() { Close(); }

  void Close() {
    for (sqlite3_stmt** s : {&get, &set, &has, &del}) {
      sqlite3_finalize(*s);
      *s = nullptr;
    }
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  Attempt Fail(OpenOutcome outcome, std::string reason) {
    if (outcome == OpenOutcome::Damaged && db && salvaging) Salvage();
    Close();
    return {outcome, std::move(reason)};
  }

  Attempt FailWith(int rc, const char* step) {
    std::string reason = std::string(step) + ": " + Describe(db, rc);
    return Fail(IsDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Failed, std::move(reason));
  }

  // Runs one statement and hands back its first text column (if it yields a row).
  int Query(const char* sql, std::string* firstColumn) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      if (firstColumn) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        *firstColumn = text ? reinterpret_cast<const char*>(text) : "";
      }
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
    }
    sqlite3_finalize(stmt);
    return rc;
  }

  // Reads every row that can still be read from a damaged file. Through the table alone, never
  // an index (the index may be what is damaged), and one row at a time, so a row that cannot
  // be read costs only itself. Rows are looked for from both ends, in case a page in the middle
  // of the table cannot be walked.
  void Salvage() {
    std::vector<sqlite3_int64> rowids;
    for (const char* sql : {"SELECT rowid FROM kv NOT INDEXED ORDER BY rowid",
                            "SELECT rowid FROM kv NOT INDEXED ORDER BY rowid DESC"}) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW) rowids.push_back(sqlite3_column_int64(stmt, 0));
      sqlite3_finalize(stmt);
    }
    std::sort(rowids.begin(), rowids.end());
    rowids.erase(std::unique(rowids.begin(), rowids.end()), rowids.end());
    sqlite3_stmt* row = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv NOT INDEXED WHERE rowid = ?1", -1, &row, nullptr) !=
        SQLITE_OK) {
      sqlite3_finalize(row);
      return;
    }
    for (const sqlite3_int64 rowid : rowids) {
      sqlite3_bind_int64(row, 1, rowid);
      if (sqlite3_step(row) == SQLITE_ROW && sqlite3_column_type(row, 0) == SQLITE_TEXT &&
          sqlite3_column_type(row, 1) != SQLITE_NULL) {
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(row, 0));
        const int keySize = sqlite3_column_bytes(row, 0);
        const auto* value = static_cast<const char*>(sqlite3_column_blob(row, 1));
        const int valueSize = sqlite3_column_bytes(row, 1);
        salvaged.emplace_back(std::string(key, static_cast<std::size_t>(keySize)),
                              value ? std::string(value, static_cast<std::size_t>(valueSize)) : std::string());
      }
      sqlite3_reset(row);
    }
    sqlite3_finalize(row);
  }

  // Writes what was salvaged into the fresh store, all in one transaction; the count written.
  std::size_t CarryOver() {
    if (salvaged.empty()) return 0;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return 0;
    for (const auto& [key, value] : salvaged) {
      BindKey(set, key);
      sqlite3_bind_blob64(set, 2, value.empty() ? "" : value.data(), value.size(), SQLITE_STATIC);
      if (StepToEnd(set) != SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return 0;
      }
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
      return 0;
    }
    return salvaged.size();
  }

  // Checks the file before writing anything to it, so a damaged file (and its log) is set
  // aside exactly as it was found.
  Attempt TryOpen() {
    // The record holds the player's uuid, the only thing the server asks to act as the player:
    // a new file is the owner's alone (SQLite gives its log the database file's mode).
    if (path != ":memory:") {
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (fd >= 0) ::close(fd);
    }
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return FailWith(rc, "open");
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Closing a connection folds the log into the file and deletes it: not while the file may
    // still turn out damaged.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    std::string check;
    if ((rc = Query("PRAGMA quick_check", &check)) != SQLITE_OK) return FailWith(rc, "check");
    if (check != "ok") return Fail(OpenOutcome::Damaged, "check failed: " + check);

    std::string tables;
    rc = Query("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'kv'", &tables);
    if (rc != SQLITE_OK) return FailWith(rc, "schema");
    const bool hasTable = tables == "1";
    // A table of that name that our statements cannot use is someone else's file.
    if (hasTable && (rc = PrepareAll()) != SQLITE_OK) return FailWith(rc, "prepare");

    std::string mode;
    if ((rc = Query("PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return FailWith(rc, "journal mode");
    if (mode != "wal") {
      // Some file systems cannot share memory for the log; the rollback journal with full sync
      // is just as durable, only slower.
      Log::Error("Key-value store " + path + ": write-ahead log unavailable (journal mode " + mode +
                 "), using the rollback journal");
    }
    if ((rc = Query("PRAGMA synchronous=FULL", nullptr)) != SQLITE_OK) return FailWith(rc, "synchronous");
    if (!hasTable) {
      rc = Query("CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL)", nullptr);
      if (rc != SQLITE_OK) return FailWith(rc, "create table");
      if ((rc = PrepareAll()) != SQLITE_OK) return FailWith(rc, "prepare");
    }
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {OpenOutcome::Ok, {}};
  }

  int PrepareAll() {
    const struct {
      sqlite3_stmt** stmt;
      const char* sql;
    } statements[] = {
        {&get, "SELECT value FROM kv WHERE key = ?1"},
        {&set, "INSERT INTO kv (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value"},
        {&has, "SELECT 1 FROM kv WHERE key = ?1"},
        {&del, "DELETE FROM kv WHERE key = ?1"},
    };
    for (const auto& s : statements) {
      const int rc = sqlite3_prepare_v3(db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr);
      if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
  }

  void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
  }

  // Runs a prepared statement to its end; resets it whatever happens.
  int StepToEnd(sqlite3_stmt* stmt) {
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc;
  }

  void LogFailure(const char* what, std::string_view key, int rc) {
    // The key names what was lost; the value (the player record) stays out of the log.
    Log::Error("Key-value store " + path + ": " + what + " \"" + std::string(key) +
                              "\" failed: " + Describe(db, rc));
  }
};

SqliteKeyValueStore::SqliteKeyValueStore(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
SqliteKeyValueStore::~SqliteKeyValueStore() = default;

std::unique_ptr<SqliteKeyValueStore> SqliteKeyValueStore::Open(const std::string& path) {
  auto impl = std::make_unique<Impl>();
  impl->path = path;
  std::error_code ec;
  const fs::path file(path);
  if (path.empty()) {
    Log::Error("Key-value store: no path given");
    return nullptr;
  }
  if (file.has_parent_path() && !fs::exists(file.parent_path(), ec)) {
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
      Log::Error("Key-value store " + path + ": cannot create its folder: " + ec.message());
      return nullptr;
    }
  }
  if (fs::exists(file, ec) && !fs::is_regular_file(file, ec)) {
    Log::Error("Key-value store " + path + ": the path is not a file");
    return nullptr;
  }

  const bool existed = fs::exists(file, ec);
  // A file that does not even start like a database is set aside before SQLite touches it or
  // the log beside it.
  Attempt attempt = existed ? CheckHeader(path) : Attempt{OpenOutcome::Ok, {}};
  if (attempt.outcome == OpenOutcome::Ok) attempt = impl->TryOpen();
  // With no file there, the trouble is the folder or the disk, not a damaged store.
  if (attempt.outcome == OpenOutcome::Damaged && !existed) attempt.outcome = OpenOutcome::Failed;
  if (attempt.outcome == OpenOutcome::Damaged) {
    const std::string aside = AsideName(path);
    std::string moveReason;
    if (!MoveAside(path, aside, moveReason)) {
      Log::Error("Key-value store " + path + " is damaged (" + attempt.reason + ") and " +
                                moveReason);
      return nullptr;
    }
    impl->movedAside = aside;
    impl->salvaging = false;
    const std::string damage = attempt.reason;
    attempt = impl->TryOpen();
    if (attempt.outcome != OpenOutcome::Ok) {
      Log::Error("Key-value store " + path + " was damaged (" + damage + "), kept as " + aside +
                                ", and a fresh store cannot be made: " + attempt.reason);
      return nullptr;
    }
    // The entries still readable go on in the fresh store: the player keeps their record (and
    // the identity the game server knows them by) whenever it can be read at all.
    std::string carried;
    if (!impl->salvaged.empty()) {
      const std::size_t written = impl->CarryOver();
      carried = written == impl->salvaged.size()
                    ? ", carrying over the " + std::to_string(written) + " entries still readable"
                    : ", but the " + std::to_string(impl->salvaged.size()) +
                          " entries still readable could not be written to it";
    }
    impl->salvaged.clear();
    Log::Error("Key-value store " + path + " was damaged (" + damage + "); kept it as " + aside +
               " and started a fresh store" + carried);
  } else if (attempt.outcome == OpenOutcome::Failed) {
    Log::Error("Key-value store " + path + " cannot be opened: " + attempt.reason);
    return nullptr;
  }
  return std::unique_ptr<SqliteKeyValueStore>(new SqliteKeyValueStore(std::move(impl)));
}

std::string SqliteKeyValueStore::GetString(std::string_view key) {
  sqlite3_stmt* stmt = _impl->get;
  _impl->BindKey(stmt, key);
  std::string value;
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const void* bytes = sqlite3_column_blob(stmt, 0);
    const int size = sqlite3_column_bytes(stmt, 0);
    if (bytes && size > 0) value.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE) {
    rc = SQLITE_OK;
  }
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (rc != SQLITE_OK) _impl->LogFailure("reading", key, rc);
  return value;
}

bool SqliteKeyValueStore::SetString(std::string_view key, std::string_view value) {
  sqlite3_stmt* stmt = _impl->set;
  _impl->BindKey(stmt, key);
  // A zero-length blob with a null pointer would be stored as NULL; point at something.
  sqlite3_bind_blob64(stmt, 2, value.empty() ? "" : value.data(), value.size(), SQLITE_STATIC);
  const int rc = _impl->StepToEnd(stmt);
  if (rc != SQLITE_OK) {
    _impl->LogFailure("writing", key, rc);
    return false;
  }
  return true;
}

bool SqliteKeyValueStore::HasKey(std::string_view key) {
  sqlite3_stmt* stmt = _impl->has;
  _impl->BindKey(stmt, key);
  int rc = sqlite3_step(stmt);
  const bool found = rc == SQLITE_ROW;
  if (rc == SQLITE_ROW || rc == SQLITE_DONE) rc = SQLITE_OK;
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  if (rc != SQLITE_OK) _impl->LogFailure("looking up", key, rc);
  return found;
}

bool SqliteKeyValueStore::DeleteKey(std::string_view key) {
  sqlite3_stmt* stmt = _impl->del;
  _impl->BindKey(stmt, key);
  const int rc = _impl->StepToEnd(stmt);
  if (rc != SQLITE_OK) {
    _impl->LogFailure("deleting", key, rc);
    return false;
  }
  return sqlite3_changes(_impl->db) > 0;
}

const std::string& SqliteKeyValueStore::Path() const { return _impl->path; }
const std::string& SqliteKeyValueStore::MovedAsidePath() const { return _impl->movedAside; }

}  // namespace runtime
