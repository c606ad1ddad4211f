// Requests with an Idempotency-Key against a real server on each store: whatever happens to a
// request on its way (a repeat, sixteen copies at once, the key reused with another body, the
// server killed after the work and before its answer), each paying operation does its work once
// and gives one answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "protocol/Protocol.h"
#include "server/PostgresConnection.h"
#include "server/SqliteConnection.h"
#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

using nlohmann::json;
namespace header = protocol::header;

// One paying operation: what a player does before it, the body it sends, and the count in the
// database its work moves by one.
struct PayingOp {
  const char* name;
  const char* path;
  json fields;
  std::function<void(GameClient&)> before;
  const char* effect;  // SQL with $1 = the player's uuid; one number
};

void Merges(GameClient& game, int n) {
  for (int i = 0; i < n; ++i) ASSERT_EQ(Code(game.Call("/pop/award/action")), "SUC-ERR");
}

const std::vector<PayingOp>& PayingOps() {
  static const std::vector<PayingOp> ops = {
      {"registration", "/pop/base/logon", {{"app-uuid", "device-1"}}, nullptr, "SELECT COUNT(*) FROM players"},
      {"reset", "/pop/app/initData", {{"country", "US"}},
       [](GameClient& g) { ASSERT_EQ(Code(g.Call("/pop/newer/draw")), "SUC-ERR"); },
       "SELECT COUNT(*) FROM ledger WHERE player_uuid = $1 AND kind = 'reset'"},
      {"new-player reward", "/pop/newer/draw", json::object(), nullptr,
       "SELECT COUNT(*) FROM ledger WHERE player_uuid = $1 AND kind = 'newPlayer'"},
      {"direct merge reward", "/pop/award/action", json::object(), nullptr,
       "SELECT COUNT(*) FROM ledger WHERE player_uuid = $1 AND kind = 'mergeDirect'"},
      {"merge offer", "/pop/award/show", json::object(), nullptr,
       "SELECT COUNT(*) FROM offers WHERE player_uuid = $1"},
      {"merge claim", "/pop/award/draw", {{"act-type", 1}},
       [](GameClient& g) { ASSERT_EQ(Code(g.Call("/pop/award/show")), "SUC-ERR"); },
       "SELECT COUNT(*) FROM ledger WHERE player_uuid = $1 AND kind = 'mergeClaim'"},
      {"lucky draw", "/pop/rdm/draw", {{"rdmCount", 1}}, [](GameClient& g) { Merges(g, 40); },
       "SELECT COUNT(*) FROM ledger WHERE player_uuid = $1 AND kind = 'luckyDraw'"},
      {"2048 car", "/pop/sp/action", json::object(), [](GameClient& g) { Merges(g, 40); },
       "SELECT cars2048 FROM players WHERE uuid = $1"},
      {"withdrawal", "/pop/target/obj/trans",
       {{"req-val", 3}, {"getChannel", 1}, {"userName", "Ana Key"}, {"cellPhoneNumber", "5511987650001"}},
       [](GameClient& g) {
         ASSERT_EQ(Code(g.Call("/pop/newer/draw")), "SUC-ERR");
         Merges(g, 40);
       },
       "SELECT COUNT(*) FROM payouts WHERE player_uuid = $1"},
  };
  return ops;
}

// The same request asking something else.
json OtherBody(const PayingOp& op) {
  json fields = op.fields;
  fields["prd-code"] = "8";
  return fields;
}

// `n` requests sent at once, each from a thread of its own let go together; their replies in order.
std::vector<HttpReply> AtOnce(std::size_t n, const std::function<HttpReply(std::size_t)>& send) {
  std::vector<HttpReply> replies(n);
  std::atomic<std::size_t> ready{0};
  std::vector<std::thread> senders;
  for (std::size_t i = 0; i < n; ++i)
    senders.emplace_back([&, i] {
      ++ready;
      while (ready.load() < n) std::this_thread::yield();
      replies[i] = send(i);
    });
  for (auto& t : senders) t.join();
  return replies;
}

std::string NewKey(const std::string& tag) {
  static std::atomic<int> next{0};
  return "\"" + std::to_string(std::chrono::system_clock::now().time_since_epoch().count()) + "-" + tag + "-" +
         std::to_string(next++) + "\"";
}

class RequestKeyTest : public ServerTest {
 protected:
  // The easy economy, with no limit on new players from this machine: a test makes dozens.
  void StartServer() {
    json economy = json::parse(kEasyEconomy);
    economy["limits"] = {{"registrationsPerAddressPerHour", 0}};
    WriteFile(_dir.File("keys.json"), economy.dump());
    Start({"--rate-limit", "1000", "--economy", _dir.File("keys.json")});
  }

  // A player ready for `op` (for a registration, a client not yet registered).
  GameClient Ready(const PayingOp& op) {
    if (op.before == nullptr && std::string(op.path) == "/pop/base/logon") {
      GameClient client(_server->port());
      client.set_uuid("device-1");
      return client;
    }
    GameClient game = NewPlayer();
    if (op.before) op.before(game);
    return game;
  }

  // A connection of the test's own to the database, to look while the server runs.
  std::unique_ptr<server::SqlConnection> Look() {
    if (_db.rfind("sqlite:", 0) == 0) return server::SqliteConnection::Open(_db.substr(7));
    return server::PostgresConnection::Open(_db);
  }

  std::int64_t Effect(server::SqlConnection& conn, const PayingOp& op, const std::string& uuid) {
    const std::string sql = op.effect;
    const auto rows = sql.find("$1") == std::string::npos ? conn.Query(sql, {}) : conn.Query(sql, {uuid});
    return rows.empty() ? -1 : server::AsInt(rows[0][0]);
  }
};

TEST_P(RequestKeyTest, SameKeyTwice_DoesTheWorkOnceAndRepeatsTheFirstAnswer) {
  StartServer();
  auto look = Look();
  for (const PayingOp& op : PayingOps()) {
    SCOPED_TRACE(op.name);
    GameClient game = Ready(op);
    const std::int64_t before = Effect(*look, op, game.uuid());
    const std::string key = NewKey("twice");
    const HttpReply first = game.Call(op.path, op.fields, key);
    ASSERT_EQ(Code(first), "SUC-ERR") << first.body;
    const HttpReply again = game.Call(op.path, op.fields, key);
    EXPECT_EQ(again.status, first.status);
    EXPECT_EQ(again.body, first.body);
    EXPECT_EQ(Effect(*look, op, game.uuid()), before + 1);
    // Without a key the same body is a new request, as it always was.
    if (std::string(op.path) == "/pop/award/action") {
      EXPECT_EQ(Code(game.Call(op.path, op.fields)), "SUC-ERR");
      EXPECT_EQ(Effect(*look, op, game.uuid()), before + 2);
    }
  }
}

TEST_P(RequestKeyTest, SixteenAtOnceWithOneKey_OneWorkOneAnswerTheRestToldToWait) {
  StartServer();
  auto look = Look();
  for (const PayingOp& op : PayingOps()) {
    SCOPED_TRACE(op.name);
    GameClient game = Ready(op);
    const std::int64_t before = Effect(*look, op, game.uuid());
    const std::string key = NewKey("sixteen");
    const std::vector<HttpReply> replies = AtOnce(16, [&](std::size_t) { return game.Call(op.path, op.fields, key); });
    std::string answer;
    int waiting = 0;
    for (const HttpReply& reply : replies) {
      if (reply.status == 409) {
        EXPECT_EQ(Code(reply), "KEY-IN-PROGRESS");
        ++waiting;
        continue;
      }
      EXPECT_EQ(Code(reply), "SUC-ERR") << reply.body;
      if (answer.empty()) answer = reply.body;
      EXPECT_EQ(reply.body, answer);
    }
    EXPECT_LT(waiting, 16);
    EXPECT_EQ(Effect(*look, op, game.uuid()), before + 1);
    // Asked again once all is done: the one answer.
    EXPECT_EQ(game.Call(op.path, op.fields, key).body, answer);
  }
}

TEST_P(RequestKeyTest, PlayersSendingOneKeyAtOnce_EachHaveTheirOwnWorkAndAnswer) {
  StartServer();
  auto look = Look();
  const PayingOp& op = PayingOps()[3];  // direct merge reward
  ASSERT_STREQ(op.path, "/pop/award/action");
  std::vector<GameClient> players;
  for (int i = 0; i < 8; ++i) {
    players.push_back(NewPlayer());
    // Balances apart, so that one player's answer is not another's.
    Merges(players.back(), i);
  }
  const std::string key = NewKey("shared");
  const std::vector<HttpReply> replies =
      AtOnce(players.size(), [&](std::size_t i) { return players[i].Call(op.path, op.fields, key); });
  for (std::size_t i = 0; i < players.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Code(replies[i]), "SUC-ERR") << replies[i].body;
    EXPECT_EQ(Effect(*look, op, players[i].uuid()), static_cast<std::int64_t>(i) + 1);
    EXPECT_EQ(players[i].Call(op.path, op.fields, key).body, replies[i].body);
    EXPECT_EQ(Effect(*look, op, players[i].uuid()), static_cast<std::int64_t>(i) + 1);
  }
}

TEST_P(RequestKeyTest, OneKeyWithAnotherBody_IsRefusedAndChangesNothing) {
  StartServer();
  auto look = Look();
  for (const PayingOp& op : PayingOps()) {
    SCOPED_TRACE(op.name);
    GameClient game = Ready(op);
    const std::int64_t before = Effect(*look, op, game.uuid());
    const std::string key = NewKey("other");
    const HttpReply first = game.Call(op.path, op.fields, key);
    ASSERT_EQ(Code(first), "SUC-ERR") << first.body;
    const HttpReply other = game.Call(op.path, OtherBody(op), key);
    EXPECT_EQ(other.status, 422);
    EXPECT_EQ(Code(other), "KEY-REUSED");
    EXPECT_EQ(Effect(*look, op, game.uuid()), before + 1);
    EXPECT_EQ(game.Call(op.path, op.fields, key).body, first.body);
    // The key on another operation of the same player is another request too.
    if (std::string(op.path) == "/pop/base/logon") continue;
    const char* elsewhere = std::string(op.path) == "/pop/award/show" ? "/pop/award/action" : "/pop/award/show";
    EXPECT_EQ(game.Call(elsewhere, json::object(), key).status, 422);
    EXPECT_EQ(Effect(*look, op, game.uuid()), before + 1);
  }
}

// Sends `text` on a connection of its own and leaves the answer unread.
int SendUnread(int port, const std::string& text) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      send(fd, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
    close(fd);
    return -1;
  }
  return fd;
}

TEST_P(RequestKeyTest, ServerKilledBetweenTheWorkAndTheAnswer_TheRetryGetsTheFirstAnswer) {
  for (const PayingOp& op : PayingOps()) {
    SCOPED_TRACE(op.name);
    // The server is stopped the moment the work shows in the database; when its answer had
    // already gone out by then, the round is played again with a new request.
    bool caughtBetween = false;
    for (int round = 0; round < 30 && !caughtBetween; ++round) {
      StartServer();
      auto look = Look();
      GameClient game = Ready(op);
      const std::int64_t before = Effect(*look, op, game.uuid());
      const std::string key = NewKey("killed");
      const int fd = SendUnread(_server->port(), game.RequestText(op.path, op.fields, key));
      ASSERT_GE(fd, 0);
      // The server runs in short slices, stopped in between to look at the database, so it is
      // caught soon after the work is committed.
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      kill(_server->pid(), SIGSTOP);
      while (Effect(*look, op, game.uuid()) == before && std::chrono::steady_clock::now() < deadline) {
        kill(_server->pid(), SIGCONT);
        std::this_thread::sleep_for(std::chrono::microseconds(20 + 10 * round));
        kill(_server->pid(), SIGSTOP);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      ASSERT_EQ(Effect(*look, op, game.uuid()), before + 1) << "the work was not done";
      char byte = 0;
      caughtBetween = recv(fd, &byte, 1, MSG_DONTWAIT) < 0;
      _server->KillHard();
      close(fd);

      StartServer();
      game.set_port(_server->port());
      const HttpReply retry = game.Call(op.path, op.fields, key);
      EXPECT_EQ(Code(retry), "SUC-ERR") << retry.body;
      EXPECT_EQ(game.Call(op.path, op.fields, key).body, retry.body);
      EXPECT_EQ(Effect(*look, op, game.uuid()), before + 1);
      look.reset();
      _server->Terminate();
    }
    EXPECT_TRUE(caughtBetween) << "the server answered before it could be stopped, every round";
  }
}

TEST_P(RequestKeyTest, MalformedKeys_AreRefusedWithoutChange) {
  StartServer();
  auto look = Look();
  GameClient game = NewPlayer();
  const PayingOp& credit = PayingOps()[3];
  for (const std::string& key : {std::string(256, 'k'), std::string("with space"), std::string("tab\there"),
                                 std::string("caf\xc3\xa9"), std::string()}) {
    SCOPED_TRACE(key);
    const HttpReply reply = HttpPost(_server->port(), Target("/pop/award/action"),
                                     json{{"prd-code", "7"}, {"app-uuid", game.uuid()}}.dump(),
                                     {HeaderLine(header::kSignCount, "group-7"),
                                      key.empty() ? std::string(header::kIdempotencyKey) + ";"  // present, empty
                                                  : HeaderLine(header::kIdempotencyKey, key)});
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(Code(reply), "BAD-REQUEST");
  }
  const HttpReply twice = HttpPost(_server->port(), Target("/pop/award/action"),
                                   json{{"prd-code", "7"}, {"app-uuid", game.uuid()}}.dump(),
                                   {HeaderLine(header::kSignCount, "group-7"), HeaderLine(header::kIdempotencyKey, "a"),
                                    HeaderLine(header::kIdempotencyKey, "b")});
  EXPECT_EQ(twice.status, 400);
  EXPECT_EQ(Effect(*look, credit, game.uuid()), 0);
  // The longest key there may be is taken.
  EXPECT_EQ(Code(game.Call(credit.path, credit.fields, std::string(255, '~'))), "SUC-ERR");
  EXPECT_EQ(Effect(*look, credit, game.uuid()), 1);
}

TEST_P(RequestKeyTest, AKeyIsForgottenAfterItsWindow_AndClearedOutOfTheDatabase) {
  // A key kept from long ago, in a database the server opens next: the first request clears
  // it out.
  Start();
  _server->Terminate();
  {
    auto conn = Look();
    conn->Query("INSERT INTO request_keys (request_key, player_tag, fingerprint, res_code, res_msg, payload, "
                "created_ms) VALUES ('ancient', 1, 1, '', '', 'p1 1', 1000)",
                {});
  }
  json economy = json::parse(kEasyEconomy);
  WriteFile(_dir.File("window.json"), economy.dump());
  Start({"--rate-limit", "1000", "--economy", _dir.File("window.json"), "--test-clock"});
  auto look = Look();
  GameClient game = NewPlayer();
  const PayingOp& credit = PayingOps()[3];
  const std::int64_t start = 1900000000;  // on the game's calendar
  const std::int64_t windowSeconds = std::int64_t{protocol::idempotency::kKeyWindowHours} * 3600;
  auto at = [&](std::int64_t seconds) {
    game.set_extraHeaders({HeaderLine(header::kTestTime, std::to_string(seconds))});
    return game.Call(credit.path, credit.fields, "\"windowed\"");
  };
  const HttpReply first = at(start);
  ASSERT_EQ(Code(first), "SUC-ERR");
  EXPECT_EQ(at(start + windowSeconds - 60).body, first.body);  // still within the window
  EXPECT_EQ(Effect(*look, credit, game.uuid()), 1);
  const HttpReply later = at(start + windowSeconds + 60);  // past it: a new request
  EXPECT_EQ(Code(later), "SUC-ERR");
  EXPECT_NE(later.body, first.body);
  EXPECT_EQ(Effect(*look, credit, game.uuid()), 2);
  EXPECT_EQ(at(start + windowSeconds + 120).body, later.body);  // and kept again from then on
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  auto ancient = [&] {
    return server::AsInt(look->Query("SELECT COUNT(*) FROM request_keys WHERE request_key = 'ancient'", {})[0][0]);
  };
  while (ancient() != 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ancient(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stores, RequestKeyTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace servertest
