// What an operator sees: options, start-up refusals, shutdown, the schema, the access log.
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <regex>

#include "server/AccessLog.h"
#include "server/PayoutSealer.h"
#include "server/SqlSchema.h"
#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

// Opens the database file directly, without going through the server, so a refused statement is
// refused by the database itself. The result is the SQLite error text. "error" stands in when
// SQLite gives a failure without a message.
std::string SqliteExec(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  char* error = nullptr;
  std::string result;
  // The message is allocated by SQLite, so it is copied into the result before being freed.
  // Freeing null after a success does nothing.
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) result = error ? error : "error";
  sqlite3_free(error);
  sqlite3_close(db);
  return result;  // empty on success
}

// Reads the first column of the first row. A statement that does not compile and a query without
// rows both give -1, so a caller that expects a count or a version sees a mismatch, not a
// plausible number.
long long SqliteValue(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_stmt* stmt = nullptr;
  long long value = -1;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    value = sqlite3_column_int64(stmt, 0);
  // The statement must be finalized before the close, because sqlite3_close refuses to close a
  // connection that still has one. Finalizing null is harmless.
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return value;
}

TEST(ServerOps, Help_ListsTheSettings) {
  std::string out;
  ASSERT_EQ(ServerProcess::RunToEnd({"--help"}, &out, nullptr), 0);
  for (const char* option : {"--port", "--bind", "--db", "--economy", "--threads", "--rate-limit", "--payout-key",
                             "--access-log", "sqlite:", "postgresql://"})
    EXPECT_NE(out.find(option), std::string::npos) << option;
}

// Exit code 2 stands for options refused on the command line itself, 1 for options that were
// understood but whose target cannot be used. RunToEnd has no time limit, so a server that wrongly
// started would block this test instead of failing it.
TEST(ServerOps, BadSettings_RefuseToStartWithAMessage) {
  TempDir dir;
  // The balance is a word where an amount belongs. The message has to name the exact place,
  // including the index in the list.
  WriteFile(dir.File("bad.json"), R"({"cashTiers": [{"target": "1", "minBalance": "lots"}]})");
  const struct {
    std::vector<std::string> args;
    int code;
    const char* mentions;
  } cases[] = {
      {{"--colour"}, 2, "unknown option --colour"},
      {{"--port", "70000"}, 2, "--port"},
      {{"--threads", "0"}, 2, "--threads"},
      {{"--db", "mysql://x"}, 1, "--db must be"},
      {{"--db", "sqlite:" + dir.File("a.db"), "--economy", dir.File("missing.json")}, 1, "cannot read economy"},
      {{"--db", "sqlite:" + dir.File("a.db"), "--economy", dir.File("bad.json")}, 1, "cashTiers[0].minBalance"},
      {{"--db", "sqlite:" + dir.File("no/such/dir/a.db")}, 1, "cannot open SQLite"},
  };
  for (const auto& c : cases) {
    std::string err;
    EXPECT_EQ(ServerProcess::RunToEnd(c.args, nullptr, &err), c.code) << c.args[0];
    EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
  }
}

TEST(ServerOps, Sigterm_StopsCleanlyAndKeepsTheData) {
  TempDir dir;
  // Both starts use these same arguments, so the second one opens the database the first one left.
  const std::vector<std::string> args = {"--db", "sqlite:" + dir.File("q.db"), "--access-log", "off"};
  std::string error;
  auto server = ServerProcess::Start(args, &error);
  ASSERT_TRUE(server) << error;
  GameClient game(server->port());
  ASSERT_TRUE(game.Register());
  ASSERT_EQ(GameClient::Code(game.Call("/pop/newer/draw")), "SUC-ERR");
  // Terminate joins the output readers before it returns 0, so the lines read next are complete
  // and the last one really is the server's last.
  EXPECT_EQ(server->Terminate(), 0);
  const auto lines = server->OutputLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "stopped");

  // Assigning here destroys the first process object, which runs its log check. The new process
  // has another port, so it needs a new client.
  server = ServerProcess::Start(args, &error);
  ASSERT_TRUE(server) << error;
  GameClient again(server->port());
  // Taking over the old id instead of registering means that the 30.00 can only come from the
  // database file.
  again.set_uuid(game.uuid());
  EXPECT_EQ(again.Call("/pop/cfg/tarList").json["resData"]["nowBal"], "30.00");
}

TEST(ServerOps, Schema_IsVersionedAndANewerOneIsRefused) {
  TempDir dir;
  const std::string db = dir.File("q.db");
  std::string error;
  auto server = ServerProcess::Start({"--db", "sqlite:" + db}, &error);
  ASSERT_TRUE(server) << error;
  ASSERT_EQ(server->Terminate(), 0);
  EXPECT_EQ(SqliteValue(db, "SELECT version FROM schema_version"), server::kSchemaVersion);

  // Starting again on a current schema changes nothing.
  server = ServerProcess::Start({"--db", "sqlite:" + db}, &error);
  ASSERT_TRUE(server) << error;
  ASSERT_EQ(server->Terminate(), 0);
  // A second row would mean that the restart had set up the schema again.
  EXPECT_EQ(SqliteValue(db, "SELECT COUNT(*) FROM schema_version"), 1);

  // The server is stopped at this point, so the file is free to edit. An empty result means that
  // the update went through.
  ASSERT_EQ(SqliteExec(db, "UPDATE schema_version SET version = 99"), "");
  std::string err;
  // RunToEnd adds no port of its own, unlike Start. Port 0 lets the system choose a free one, so a
  // port already in use cannot cause the exit.
  EXPECT_EQ(ServerProcess::RunToEnd({"--db", "sqlite:" + db, "--port", "0"}, nullptr, &err), 1);
  EXPECT_NE(err.find("schema version 99"), std::string::npos) << err;
}

TEST(ServerOps, Ledger_RefusesChangesAndRemovals) {
  TempDir dir;
  const std::string db = dir.File("q.db");
  std::string error;
  auto server = ServerProcess::Start({"--db", "sqlite:" + db}, &error);
  ASSERT_TRUE(server) << error;
  GameClient game(server->port());
  ASSERT_TRUE(game.Register());
  game.Call("/pop/newer/draw");
  ASSERT_EQ(server->Terminate(), 0);
  EXPECT_EQ(SqliteValue(db, "SELECT COUNT(*) FROM ledger"), 1);
  // Both statements come from outside the server, so the rule has to live in the database. The sum
  // of 3000 cents below shows that neither left a trace.
  EXPECT_NE(SqliteExec(db, "UPDATE ledger SET amount_cents = 999999").find("append-only"), std::string::npos);
  EXPECT_NE(SqliteExec(db, "DELETE FROM ledger").find("append-only"), std::string::npos);
  EXPECT_EQ(SqliteValue(db, "SELECT SUM(amount_cents) FROM ledger"), 3000);
}

// Another process reading the database while the server runs (an operator's sqlite3, a backup
// tool) leaves the server's log alone: had the server dropped its locks on the file, the reader
// would take itself for the last connection when it closes and delete the log under the server,
// whose next commit then fails to sync.
TEST(ServerOps, AReaderInAnotherProcessLeavesTheServersLog) {
  TempDir dir;
  const std::string db = dir.File("q.db");
  std::string error;
  auto server = ServerProcess::Start({"--db", "sqlite:" + db}, &error);
  ASSERT_TRUE(server) << error;
  GameClient game(server->port());
  ASSERT_TRUE(game.Register());
  ASSERT_TRUE(std::filesystem::exists(db + "-wal"));
  EXPECT_EQ(SqliteValue(db, "SELECT COUNT(*) FROM players"), 1);  // its own process and connection
  EXPECT_TRUE(std::filesystem::exists(db + "-wal")) << "the reader deleted the server's log";
  EXPECT_EQ(Code(game.Call("/pop/newer/draw")), "SUC-ERR");
  ASSERT_EQ(server->Terminate(), 0);
  EXPECT_EQ(SqliteValue(db, "SELECT COUNT(*) FROM ledger"), 1);
}

TEST(ServerOps, AccessLog_OneLinePerRequestWithoutPersonalDetails) {
  TempDir dir;
  const std::string db = dir.File("q.db");
  std::string error;
  WriteFile(dir.File("easy.json"), testsupport::BandedEconomyWith(kEasyEconomy));
  auto server =
      ServerProcess::Start({"--db", "sqlite:" + db, "--rate-limit", "100", "--economy", dir.File("easy.json")}, &error);
  ASSERT_TRUE(server) << error;
  GameClient game(server->port());
  ASSERT_TRUE(game.Register("native-device-77"));
  game.Call("/pop/newer/draw");
  const nlohmann::json account = {{"req-val", 50}, {"getChannel", 1}, {"userName", "Ana Example"},
                                  {"userEmail", "ana.example@mail.test"}, {"cellPhoneNumber", "5551234567"},
                                  {"extInfo", "IBAN XX00 1234"}};
  ASSERT_EQ(game.Call("/pop/target/obj/trans", account).json["resData"], protocol::withdrawal::kAccepted);
  HttpGet(server->port(), "/healthz");
  ASSERT_EQ(server->Terminate(), 0);

  const auto logKey = server::PayoutSealer::KeyFromFile(dir.File("quaro-log.key"), "log key", nullptr, false);
  std::vector<std::string> requests;
  for (const auto& line : server->OutputLines())
    if (line.find(" POST ") != std::string::npos || line.find(" GET ") != std::string::npos) requests.push_back(line);
  ASSERT_EQ(requests.size(), 4u);
  const std::regex shape(R"(^\S+Z (POST|GET) (/\S+) (\d{3}) (\S+) ([0-9.]+)ms player=(\S+)$)");
  // A line is written once its answer is on its way, so the answer of a commit and the next
  // request's line may come in either order: each request has its one line, in any order.
  const std::string paths[] = {Target("/pop/base/logon"), Target("/pop/newer/draw"), Target("/pop/target/obj/trans"),
                               "/healthz"};
  std::vector<std::string> linePaths;
  for (const auto& line : requests) {
    std::smatch m;
    if (std::regex_match(line, m, shape)) linePaths.push_back(m[2]);
  }
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const auto at = std::find(linePaths.begin(), linePaths.end(), paths[i]);
    ASSERT_NE(at, linePaths.end()) << "no line for " << paths[i];
    std::smatch m;
    const std::string& line = requests[static_cast<std::size_t>(at - linePaths.begin())];
    ASSERT_TRUE(std::regex_match(line, m, shape)) << line;
    EXPECT_EQ(m[2], paths[i]);
    EXPECT_EQ(m[3], "200");
    // The player's tag, the keyed hash of the id: the same on each of the player's lines.
    if (i < 3) EXPECT_EQ(m[6], server::AccessLog::Tag(logKey, game.uuid())) << line;
    if (i == 3) EXPECT_EQ(m[6], "-");
  }
  // Neither the log nor the database file holds the account details or the device id.
  std::string everything;
  for (const auto& line : server->OutputLines()) everything += line + "\n";
  everything += server->ErrorText();
  const std::string stored = ReadFile(db) + ReadFile(db + "-wal");
  // Nor the key of the player tags: with it, anyone holding the database could tag every id.
  const std::string logKeyText = ReadFile(dir.File("quaro-log.key")).substr(0, 64);
  ASSERT_EQ(logKeyText.size(), 64u);
  EXPECT_EQ(stored.find(logKeyText), std::string::npos);
  for (const char* secret : {"Ana Example", "ana.example@mail.test", "5551234567", "IBAN XX00", "native-device-77"}) {
    EXPECT_EQ(everything.find(secret), std::string::npos) << secret;
    EXPECT_EQ(stored.find(secret), std::string::npos) << secret;
  }
  EXPECT_EQ(SqliteValue(db, "SELECT COUNT(*) FROM payouts WHERE state = 'pending'"), 1);

  // With payouts pending, a lost key is not silently replaced by a new one.
  std::filesystem::remove(db + ".payout-key");
  std::string err;
  EXPECT_EQ(ServerProcess::RunToEnd({"--db", "sqlite:" + db, "--port", "0"}, nullptr, &err), 1);
  EXPECT_NE(err.find("does not exist"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(db + ".payout-key"));
}

}  // namespace
}  // namespace servertest
