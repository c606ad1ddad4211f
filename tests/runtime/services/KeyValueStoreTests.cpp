/*
 * Runs the key-value stores through their public interface and checks what they leave on disk. A
 * parameterised suite puts the in-memory and the SQLite store through the same cases, a fixture
 * with a fixed clock covers opening, sharing and locking a SQLite file, and a last test checks
 * file permissions. The damage tests share one path: fill a store, close it so the log is folded
 * into the database file, spoil the bytes, reopen under a log capture, then compare the copy set
 * aside, the error lines and the new store's contents. The order matters, because a store still
 * open would keep recent writes in the log, out of reach of the damage.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "TempDir.h"
#include "runtime/core/Log.h"
#include "runtime/services/KeyValueStore.h"
#include "runtime/services/SqliteKeyValueStore.h"
#include "runtime/services/WallClock.h"
#include "tests/support/SqlitePages.h"

namespace fs = std::filesystem;
using runtime::KeyValueStore;
using runtime::MemoryKeyValueStore;
using runtime::SqliteKeyValueStore;

namespace {

// Replaces the whole file, byte for byte. A missing parent folder only puts the stream into a
// failed state, so tests that write before any store exists create the folder first.
void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty content also
// proves that the file exists.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Both stores must behave alike, so the game cannot tell which one it got.
struct StoreKind {
  const char* name;
  // Receives the folder of the running test; the in-memory kind ignores it. The result is null
  // when the SQLite store cannot be opened.
  std::function<std::unique_ptr<KeyValueStore>(const fs::path& dir)> make;
};

class KeyValueStoreContract : public ::testing::TestWithParam<StoreKind> {
protected:
  // Declared before the store because members are initialised in order: the folder must exist when
  // make runs, and the store is closed before the folder object goes away.
  servicestest::TempDir dir;
  std::unique_ptr<KeyValueStore> store = GetParam().make(dir.Path());
};

TEST_P(KeyValueStoreContract, GetString_MissingKey_IsEmpty) {
  ASSERT_TRUE(store);
  EXPECT_EQ(store->GetString("UserData"), "");
  EXPECT_FALSE(store->HasKey("UserData"));
}

TEST_P(KeyValueStoreContract, SetString_ThenGet_ReturnsLatestValue) {
  ASSERT_TRUE(store->SetString("UserData", "first"));
  ASSERT_TRUE(store->SetString("UserData", "second"));
  EXPECT_EQ(store->GetString("UserData"), "second");
  EXPECT_TRUE(store->HasKey("UserData"));
}

// GetString gives an empty string for a missing key as well, so HasKey is what tells the two
// apart.
TEST_P(KeyValueStoreContract, SetString_EmptyValue_IsAPresentKey) {
  ASSERT_TRUE(store->SetString("k", ""));
  EXPECT_TRUE(store->HasKey("k"));
  EXPECT_EQ(store->GetString("k"), "");
}

TEST_P(KeyValueStoreContract, Values_KeepEveryByte) {
  // The explicit length of 4 keeps both zero bytes of the first case; built from the literal
  // alone, the string would end after "a". The last case is 3 << 20 = 3145728 bytes.
  const std::string cases[] = {
      std::string("a\0b\0", 4),
      "\xff\xfe not UTF-8 \x80",
      "日本語 and émoji 🚗",
      std::string(3 << 20, 'z'),  // a large record
  };
  // The cases share one key, so each write after the first also has to replace the previous value
  // completely.
  for (const auto& value : cases) {
    ASSERT_TRUE(store->SetString("k", value));
    EXPECT_EQ(store->GetString("k"), value);
  }
}

// The keys differ only in case, in a trailing space or in being empty. All are written before any
// is read, so a comparison that ignored case or trimmed spaces would make "UserData" return "b" or
// "c".
TEST_P(KeyValueStoreContract, Keys_AreExactAndIndependent) {
  ASSERT_TRUE(store->SetString("UserData", "a"));
  ASSERT_TRUE(store->SetString("userdata", "b"));
  ASSERT_TRUE(store->SetString("UserData ", "c"));
  ASSERT_TRUE(store->SetString("", "empty key"));
  EXPECT_EQ(store->GetString("UserData"), "a");
  EXPECT_EQ(store->GetString("userdata"), "b");
  EXPECT_EQ(store->GetString("UserData "), "c");
  EXPECT_EQ(store->GetString(""), "empty key");
}

TEST_P(KeyValueStoreContract, DeleteKey_RemovesOnlyThatKey) {
  ASSERT_TRUE(store->SetString("a", "1"));
  ASSERT_TRUE(store->SetString("b", "2"));
  EXPECT_TRUE(store->DeleteKey("a"));
  // The result tells whether a key was removed, so deleting the same key again gives false.
  EXPECT_FALSE(store->DeleteKey("a"));
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_EQ(store->GetString("b"), "2");
}

// Pasted into a statement, the quote in this key would end the string literal. Reading the second
// key back shows that the table is still there.
TEST_P(KeyValueStoreContract, KeysThatLookLikeSql_AreJustKeys) {
  const std::string key = "x'; DROP TABLE kv; --";
  ASSERT_TRUE(store->SetString(key, "v"));
  ASSERT_TRUE(store->SetString("other", "w"));
  EXPECT_EQ(store->GetString(key), "v");
  EXPECT_EQ(store->GetString("other"), "w");
}

INSTANTIATE_TEST_SUITE_P(
    Stores, KeyValueStoreContract,
    ::testing::Values(StoreKind{"Memory", [](const fs::path&) -> std::unique_ptr<KeyValueStore> {
                                  return std::make_unique<MemoryKeyValueStore>();
                                }},
                      StoreKind{"Sqlite", [](const fs::path& dir) -> std::unique_ptr<KeyValueStore> {
                                  return SqliteKeyValueStore::Open((dir / "store.db").string());
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

class SqliteStoreTest : public ::testing::Test {
protected:
  servicestest::TempDir dir;
  // The "data" folder is deliberately not created here, so a test that goes straight to Open also
  // relies on Open to create it.
  fs::path path = dir.Path() / "data" / "store.db";
  // Time stands still at this moment, which makes the names of files set aside predictable. The
  // clock is declared before useClock, which refers to it and so has to be destroyed first.
  runtime::FakeWallClock clock{runtime::CalendarTime{2026, 3, 4, 5, 6, 7, 0}};
  runtime::ScopedWallClock useClock{clock};
};

TEST_F(SqliteStoreTest, Open_MissingFolder_CreatesItAndKeepsValuesAcrossReopen) {
  {
    // The inner scope closes this store, so the value read below must come from the file.
    auto store = SqliteKeyValueStore::Open(path.string());
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->SetString("UserData", "{\"Coin\":5}"));
  }
  auto again = SqliteKeyValueStore::Open(path.string());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetString("UserData"), "{\"Coin\":5}");
  EXPECT_EQ(again->MovedAsidePath(), "");
}

TEST_F(SqliteStoreTest, Open_UsesWriteAheadLogAndFullSync) {
  auto store = SqliteKeyValueStore::Open(path.string());
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->SetString("k", "v"));
  // The log file sits beside the database while a connection is open.
  EXPECT_TRUE(fs::exists(path.string() + "-wal"));
  // Write-ahead logging is recorded in the database file itself, so a separate read-only
  // connection can report the mode the store chose.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "wal");
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

struct DamageCase {
  const char* name;
  // Called with the path of a closed store; it must leave a file that the next Open treats as
  // damaged.
  std::function<void(const fs::path&)> damage;
};

// Adds the parameter through WithParamInterface because TestWithParam would bring in
// ::testing::Test a second time, next to the one from SqliteStoreTest.
class SqliteDamagedStore : public SqliteStoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SqliteDamagedStore, Open_KeepsTheFileAsideLogsOneLineAndStartsFresh) {
  fs::create_directories(path.parent_path());
  {
    auto store = SqliteKeyValueStore::Open(path.string());
    ASSERT_TRUE(store);
    // A value of 20000 bytes makes the file reach well past offset 4096, where the scrambling
    // starts and near which the truncation cuts.
    ASSERT_TRUE(store->SetString("UserData", std::string(20000, 'r')));
  }
  GetParam().damage(path);
  // Read before the reopening, since Open moves this file away and puts a new one at the same
  // path.
  const std::string damagedBytes = ReadFile(path);

  runtime::Log::Capture capture;
  auto store = SqliteKeyValueStore::Open(path.string());
  ASSERT_TRUE(store);
  ASSERT_EQ(capture.Errors().size(), 1u) << (capture.Errors().empty() ? "" : capture.Errors()[0]);
  EXPECT_NE(capture.Errors()[0].find("damaged"), std::string::npos);

  // The suffix is the fake clock's time: 2026-03-04 05:06:07 becomes 20260304-050607.
  const std::string aside = path.string() + ".damaged-20260304-050607";
  EXPECT_EQ(store->MovedAsidePath(), aside);
  // Comparing inside EXPECT_TRUE keeps a failure from printing thousands of binary bytes.
  EXPECT_TRUE(ReadFile(aside) == damagedBytes);  // kept byte for byte, never deleted
  EXPECT_EQ(store->GetString("UserData"), "");
  ASSERT_TRUE(store->SetString("UserData", "fresh"));
  EXPECT_EQ(store->GetString("UserData"), "fresh");
}

INSTANTIATE_TEST_SUITE_P(
    Damage, SqliteDamagedStore,
    ::testing::Values(
        DamageCase{"NotADatabase", [](const fs::path& p) { WriteFile(p, "this is no database, just text\n"); }},
        DamageCase{"HeaderOverwritten",
                   [](const fs::path& p) {
                     // Opening for both reading and writing does not truncate, so only the first
                     // 48 bytes change and the pages after them stay as they were.
                     std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
                     f.write("garbage garbage garbage garbage garbage garbage!!", 48);
                   }},
        DamageCase{"PagesScrambled",
                   [](const fs::path& p) {
                     std::string bytes = ReadFile(p);
                     // The first 4096 bytes stay intact, so the file still starts like a database
                     // and the damage lies further in. XOR with a non-zero value changes every
                     // byte it touches.
                     for (size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
                     WriteFile(p, bytes);
                   }},
        DamageCase{"Truncated",
                   [](const fs::path& p) {
                     const std::string bytes = ReadFile(p);
                     // Leaves 4196 bytes: the first 4096 and a fragment of what followed.
                     WriteFile(p, bytes.substr(0, 4096 + 100));
                   }},
        DamageCase{"ForeignTable",
                   [](const fs::path& p) {
                     // The old file has to go first so that SQLite creates a new one. The result
                     // is a well-formed database whose kv table merely has the wrong columns, so a
                     // check of the file structure alone would not notice it.
                     fs::remove(p);
                     sqlite3* db = nullptr;
                     sqlite3_open(p.c_str(), &db);
                     sqlite3_exec(db, "CREATE TABLE kv (something_else INTEGER)", nullptr, nullptr, nullptr);
                     sqlite3_close(db);
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SqliteStoreTest, Open_DamagedIndexOrTable_CarriesWhatTheTableStillHoldsIntoTheFreshStore) {
  // The player record (it names the identity the game server knows), a second entry, and one
  // long enough to spill over into pages of its own.
  const std::map<std::string, std::string> entries = {
      {"UserData", R"({"Uuid":"6f1c2a9e-3b7d-4e55-9a10-2c4b8d7e0f11","Coin":125000,"Level":37})"},
      {"Settings", R"({"Music":false})"},
      {"History", std::string(9000, 'h')},
  };
  // Noise on the index leaves the rows themselves readable, so they can be carried over; noise on
  // the table's first page cuts off the way to them, and the fresh store starts empty.
  const struct {
    const char* name;
    const char* damaged;  // whose first page gets the noise
    bool readable;        // whether the entries can still be read from the table
  } cases[] = {
      {"IndexPage", "index", true},
      {"TablePage", "table", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir.Path() / c.name / "store.db";
    {
      auto store = SqliteKeyValueStore::Open(file.string());
      ASSERT_TRUE(store);
      for (const auto& [key, value] : entries) ASSERT_TRUE(store->SetString(key, value));
    }
    // Closed: the log is folded into the file, so the page really is in it.
    ASSERT_FALSE(fs::exists(file.string() + "-wal"));
    const int page = quarotest::RootPage(file, "kv", c.damaged);
    // Page 1 holds the file header and the schema, so a proper root page of the table or index has
    // a higher number.
    ASSERT_GT(page, 1);
    ASSERT_TRUE(quarotest::NoiseOverPage(file, page));
    const std::string damagedBytes = ReadFile(file);

    runtime::Log::Capture capture;
    auto store = SqliteKeyValueStore::Open(file.string());
    ASSERT_TRUE(store);
    ASSERT_FALSE(store->MovedAsidePath().empty()) << "the damage went unnoticed";
    EXPECT_TRUE(ReadFile(store->MovedAsidePath()) == damagedBytes);  // kept as it was found
    ASSERT_EQ(capture.Errors().size(), 1u);
    for (const auto& [key, value] : entries) EXPECT_EQ(store->GetString(key), c.readable ? value : "") << key;
    // Compares two truth values: the message must appear when the entries were readable and must
    // be absent when they were not.
    EXPECT_EQ(capture.Errors()[0].find("carrying over the 3 entries") != std::string::npos, c.readable)
        << capture.Errors()[0];
    // Nothing of the record may reach the log.
    EXPECT_EQ(capture.Errors()[0].find("6f1c2a9e"), std::string::npos);
    store.reset();

    // The fresh store is sound: it opens without complaint and keeps what was carried over.
    auto again = SqliteKeyValueStore::Open(file.string());
    ASSERT_TRUE(again);
    EXPECT_EQ(again->MovedAsidePath(), "");
    EXPECT_EQ(again->GetString("UserData"), c.readable ? entries.at("UserData") : "");
  }
}

// SQLite finds the log and shared memory by the database's name, so files left behind would end up
// beside the fresh store as if they were its own.
TEST_F(SqliteStoreTest, Open_DamagedFile_MovesItsLogAndSharedMemoryAlong) {
  fs::create_directories(path.parent_path());
  WriteFile(path, "not a database");
  WriteFile(path.string() + "-wal", "old log");
  WriteFile(path.string() + "-shm", "old shm");
  runtime::Log::Capture capture;
  auto store = SqliteKeyValueStore::Open(path.string());
  ASSERT_TRUE(store);
  const std::string aside = store->MovedAsidePath();
  EXPECT_EQ(ReadFile(aside + "-wal"), "old log");
  EXPECT_EQ(ReadFile(aside + "-shm"), "old shm");
  EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST_F(SqliteStoreTest, Open_DamagedFileWithUnfoldedLog_KeepsTheLogAsItWas) {
  {
    auto store = SqliteKeyValueStore::Open(path.string());
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->SetString("UserData", std::string(40000, 'r')));
  }
  // A crash leaves recent writes in the log only: copy both files while a writer holds them.
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
  // Without automatic checkpoints the inserted row stays in the log and is not copied into the
  // database file.
  ASSERT_EQ(sqlite3_exec(writer, "PRAGMA wal_autocheckpoint=0; INSERT INTO kv VALUES ('late', x'01')", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  // Both files are read before the writer closes, because closing the last connection folds the
  // log into the database and deletes it.
  std::string database = ReadFile(path);
  const std::string log = ReadFile(path.string() + "-wal");
  sqlite3_close(writer);
  ASSERT_GT(log.size(), 0u);
  // Damage starts at offset 12288, leaving the first three 4096-byte stretches intact; the
  // 40000-byte value ensures there is plenty beyond that.
  for (size_t i = 3 * 4096; i < database.size(); i += 7) database[i] = static_cast<char>(database[i] ^ 0x5a);
  fs::remove(path.string() + "-shm");
  WriteFile(path, database);
  WriteFile(path.string() + "-wal", log);

  runtime::Log::Capture capture;
  auto store = SqliteKeyValueStore::Open(path.string());
  ASSERT_TRUE(store);
  ASSERT_FALSE(store->MovedAsidePath().empty());
  EXPECT_TRUE(ReadFile(store->MovedAsidePath()) == database);
  // Opening a damaged database must not replay, shorten or delete its log, which may hold the only
  // copy of the latest writes.
  EXPECT_TRUE(ReadFile(store->MovedAsidePath() + "-wal") == log);
}

TEST_F(SqliteStoreTest, Open_DamagedTwiceInOneSecond_KeepsBothCopies) {
  fs::create_directories(path.parent_path());
  runtime::Log::Capture capture;
  WriteFile(path, "first damaged file");
  auto first = SqliteKeyValueStore::Open(path.string());
  ASSERT_TRUE(first);
  // Closes the fresh store so that its file can be replaced by a second damaged one; the clock has
  // not moved, so both copies would get the same name.
  first.reset();
  WriteFile(path, "second damaged file");
  fs::remove(path.string() + "-wal");
  fs::remove(path.string() + "-shm");
  auto second = SqliteKeyValueStore::Open(path.string());
  ASSERT_TRUE(second);
  ASSERT_NE(first, second);
  EXPECT_NE(second->MovedAsidePath(), path.string() + ".damaged-20260304-050607");
  EXPECT_EQ(ReadFile(path.string() + ".damaged-20260304-050607"), "first damaged file");
  EXPECT_EQ(ReadFile(second->MovedAsidePath()), "second damaged file");
}

TEST_F(SqliteStoreTest, Open_PathIsAFolder_FailsWithOneErrorAndTouchesNothing) {
  // A folder at the path is not a damaged file: Open must fail without moving it aside, so its
  // contents stay reachable at the old path.
  fs::create_directories(path);
  WriteFile(path / "inside.txt", "keep me");
  runtime::Log::Capture capture;
  EXPECT_FALSE(SqliteKeyValueStore::Open(path.string()));
  EXPECT_EQ(capture.Errors().size(), 1u);
  EXPECT_EQ(ReadFile(path / "inside.txt"), "keep me");
}

TEST_F(SqliteStoreTest, Open_EmptyPath_Fails) {
  runtime::Log::Capture capture;
  EXPECT_FALSE(SqliteKeyValueStore::Open(""));
  EXPECT_EQ(capture.Errors().size(), 1u);
}

// Both stores are open before the write, so b must pick up a change committed after it was opened,
// and must not take a file in use for a damaged one.
TEST_F(SqliteStoreTest, TwoStoresOnOneFile_SeeEachOthersWrites) {
  auto a = SqliteKeyValueStore::Open(path.string());
  auto b = SqliteKeyValueStore::Open(path.string());
  ASSERT_TRUE(a && b);
  ASSERT_TRUE(a->SetString("k", "from a"));
  EXPECT_EQ(b->GetString("k"), "from a");
  EXPECT_EQ(b->MovedAsidePath(), "");
}

TEST_F(SqliteStoreTest, SetString_DoesNotLogTheValue) {
  auto store = SqliteKeyValueStore::Open(path.string());
  ASSERT_TRUE(store);
  // Lock the database from another connection so the write fails and logs.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  runtime::Log::Capture capture;
  EXPECT_FALSE(store->SetString("UserData", "secret-e-mail@example.org"));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  ASSERT_EQ(capture.Errors().size(), 1u);
  // The error has to name the key, so the failure can be traced, but must not contain any of the
  // value.
  EXPECT_NE(capture.Errors()[0].find("UserData"), std::string::npos);
  EXPECT_EQ(capture.Errors()[0].find("secret"), std::string::npos);
  // Once the lock is gone the store works again.
  EXPECT_TRUE(store->SetString("UserData", "v"));
}

}  // namespace

// The record holds the player's uuid, all the server asks to act as the player: whatever the
// umask, the file and its log are the owner's alone.
TEST(SqliteKeyValueStoreFiles, ANewStoreAndItsLogAreTheOwnersAlone) {
  servicestest::TempDir dir;
  // With this umask a file created with mode 0666 would end up as 0644, so 0600 can only come from
  // the store. The umask belongs to the whole process, hence the old value is put back at the end.
  const mode_t before = ::umask(022);
  const fs::path path = dir.Path() / "player.db";
  {
    auto store = SqliteKeyValueStore::Open(path.string());
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->SetString("UserData", "{}"));
    // Checked while the store is open, since the log normally disappears when the last connection
    // closes.
    for (const fs::path& file : {path, fs::path(path.string() + "-wal")}) {
      struct stat st{};
      ASSERT_EQ(::stat(file.c_str(), &st), 0) << file;
      // The mask drops the file type bits from st_mode and leaves only the permissions.
      EXPECT_EQ(st.st_mode & 0777, 0600u) << file;
    }
  }
  ::umask(before);
}
