// Past one primary, the tables are spread over the nodes of a distributed SQL engine by the
// player's uuid. That works only while every statement a game request sends touches the rows of
// one player: then the engine sends it to the one node holding them. This plays every operation
// against a real PostgreSQL that logs each statement it runs, and reads them back.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/server/GameClient.h"
#include "tests/server/PostgresCluster.h"
#include "tests/server/ServerFixture.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/MissingPart.h"

namespace servertest {
namespace {

// The statements PostgreSQL logged (log_statement = all), one line each; continuation lines of a
// statement of several lines (the schema's) are left out, as they hold no statement of a request.
std::vector<std::string> LoggedStatements(const std::string& log) {
  std::vector<std::string> out;
  std::ifstream in(log);
  std::string line;
  const std::regex statement(R"(LOG:  (?:statement|execute [^:]+): (.*)$)");
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_search(line, m, statement)) out.push_back(m[1]);
  return out;
}

// Which player's rows a statement may touch, or why it needs no player: empty when it is sound.
std::string Problem(const std::string& sql) {
  static const std::regex dml(R"(^\s*(SELECT|INSERT|UPDATE|DELETE|WITH)\b)", std::regex::icase);
  static const std::regex tables(R"(\b(players|ledger|offers|payouts|request_keys|registrations)\b)");
  if (!std::regex_search(sql, dml)) return {};      // BEGIN, COMMIT, SET, the schema's own
  std::smatch table;
  if (!std::regex_search(sql, table, tables)) return {};  // SELECT 1, schema_version
  // The player's key pinned to one value: its uuid, or the key tag made from it.
  static const std::regex pinned(R"(\b(uuid|player_uuid|player_tag)\s*=\s*\$\d+)");
  static const std::regex inserted(R"(^\s*INSERT INTO \w+ \(([^)]*)\))");
  std::smatch columns;
  if (std::regex_search(sql, columns, inserted)) {
    const std::string list = columns[1];
    if (std::regex_search(list, std::regex(R"(\b(uuid|player_uuid|player_tag)\b)"))) return {};
    if (table[1] == "registrations" && list.find("address") != std::string::npos) return {};
    return "an insert without the player's key";
  }
  if (table[1] == "registrations") {
    // Counted per address, not per player: distributed by the address's tag instead.
    return std::regex_search(sql, std::regex(R"(\baddress\s*=\s*\$\d+)")) ? "" : "a registration count not by address";
  }
  return std::regex_search(sql, pinned) ? "" : "no single player's key in it";
}

TEST(ServerSql, EveryStatementOfAGameRequestTouchesOnePlayersRows) {
  std::string why;
  PostgresCluster* cluster = PostgresCluster::Shared(&why);
  if (cluster == nullptr) QUARO_MISSING_PART("PostgreSQL run skipped: " << why);
  const std::string db = cluster->NewDatabase();
  ASSERT_FALSE(db.empty());
  const std::string name = db.substr(db.rfind('/') + 1);
  ASSERT_EQ(cluster->Exec("postgres", "ALTER DATABASE " + name + " SET log_statement = 'all'"), "");
  TempDir dir;
  WriteFile(dir.File("easy.json"), kEasyEconomy);
  std::string error;
  auto server = ServerProcess::Start({"--db", db, "--payout-key", dir.File("payout.key"), "--economy",
                                      dir.File("easy.json"), "--rate-limit", "1000", "--access-log", "off"},
                                     &error);
  ASSERT_TRUE(server) << error;

  // Every operation, with and without a request key, once more with the same key (the kept
  // answer), down to a withdrawal that is paid out.
  GameClient game(server->port());
  ASSERT_TRUE(game.Register());
  const char* ops[] = {"/pop/app/initData", "/pop/app/cfg/v1", "/pop/cfg/tarList", "/pop/newer/draw",
                       "/pop/award/action", "/pop/award/show", "/pop/award/draw", "/pop/rdm/draw",
                       "/pop/sp/action",    "/pop/award/show", "/pop/award/show"};
  int n = 0;
  for (const char* op : ops) {
    const nlohmann::json fields = {{"rdmCount", ++n}, {"act-type", 1}};
    EXPECT_EQ(GameClient::Code(game.Call(op, fields)), "SUC-ERR") << op;
    const std::string key = "sql-test-" + std::to_string(n);
    game.Call(op, fields, key);
    game.Call(op, fields, key);
  }
  const nlohmann::json account = {{"req-val", 3}, {"getChannel", 0}, {"userName", "Ana Example"},
                                   {"cellPhoneNumber", "5551234567"}};
  EXPECT_EQ(GameClient::Code(game.Call("/pop/target/obj/trans", account, "sql-test-withdraw")), "SUC-ERR");
  EXPECT_EQ(HttpGet(server->port(), "/healthz").status, 200);
  ASSERT_EQ(server->Terminate(), 0);

  const std::vector<std::string> statements = LoggedStatements(cluster->LogPath());
  std::set<std::string> seen;
  int checked = 0;
  for (const std::string& sql : statements) {
    if (!seen.insert(sql).second) continue;
    // The operator's and the clock's work, not a game request's: the pending payouts (metrics,
    // --list-payouts) are read across players, and old request keys are forgotten by age.
    if (sql.find("FROM payouts WHERE state = 'pending'") != std::string::npos ||
        sql.find("DELETE FROM request_keys WHERE id IN") != std::string::npos ||
        sql.find("DELETE FROM registrations WHERE hour <") != std::string::npos)
      continue;
    ++checked;
    EXPECT_EQ(Problem(sql), "") << sql;
  }
  // The log really held the requests' statements: the credits' ledger rows among them.
  EXPECT_GE(checked, 10) << "too few statements logged to judge; is log_statement on?";
  bool sawLedger = false;
  for (const std::string& sql : seen) sawLedger = sawLedger || sql.rfind("INSERT INTO ledger", 0) == 0;
  EXPECT_TRUE(sawLedger);
}

}  // namespace
}  // namespace servertest
