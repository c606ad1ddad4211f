// The abuse limits against real server processes: they live in the database, so two servers on
// one PostgreSQL (the way an operator scales out) hold them together, and each refusal is one
// access-log line with its own result code.
#include <string>
#include <vector>

#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

// Registrations and 2048 cars are limited, the rest of the economy is the built-in one.
const char* kLimitedEconomy = R"({
  "limits": {"registrationsPerAddressPerHour": 4, "car2048MinIntervalSeconds": 3600, "car2048PerDay": 10}
})";

int CountLines(const std::vector<std::string>& lines, const std::string& text) {
  int n = 0;
  for (const auto& line : lines)
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

using AbuseLimitTest = ServerTest;

TEST_P(AbuseLimitTest, LimitsHoldAcrossServersSharingOneDatabase) {
  WriteFile(_dir.File("limited.json"), kLimitedEconomy);
  const std::vector<std::string> args = {"--db", _db, "--payout-key", _dir.File("payout.key"), "--economy",
                                         _dir.File("limited.json"), "--threads", "2"};
  std::string error;
  auto first = ServerProcess::Start(args, &error);
  ASSERT_TRUE(first) << error;
  // SQLite has one writer: one server. PostgreSQL takes several.
  std::unique_ptr<ServerProcess> second;
  if (GetParam() == "postgresql") {
    second = ServerProcess::Start(args, &error);
    ASSERT_TRUE(second) << error;
  }
  ServerProcess& other = second ? *second : *first;

  // Registrations from one address, taking turns between the servers: four in the hour in all.
  std::vector<std::string> codes;
  std::vector<GameClient> players;
  for (int i = 0; i < 6; ++i) {
    GameClient client(i % 2 == 0 ? first->port() : other.port());
    const HttpReply reply = client.Call("/pop/base/logon");
    codes.push_back(Code(reply));
    if (Code(reply) == "SUC-ERR") {
      client.set_uuid(reply.json["resData"]["userUuid"].get<std::string>());
      players.push_back(client);
    }
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"SUC-ERR", "SUC-ERR", "SUC-ERR", "SUC-ERR", "REGISTER-LIMITED",
                                             "REGISTER-LIMITED"}));
  ASSERT_EQ(players.size(), 4u);

  // A 2048 car on one server, the next at once on the other: too soon wherever it is asked.
  GameClient& player = players[0];
  player.set_port(first->port());
  EXPECT_EQ(Code(player.Call("/pop/sp/action")), "SUC-ERR");
  player.set_port(other.port());
  const HttpReply again = player.Call("/pop/sp/action");
  EXPECT_EQ(Code(again), "UPLOAD-TOO-SOON");
  EXPECT_EQ(again.json["resData"]["allSpActs"], 1);
  // A normal player's day is untouched: the others play on.
  EXPECT_EQ(Code(players[1].Call("/pop/sp/action")), "SUC-ERR");
  EXPECT_EQ(Code(players[1].Call("/pop/award/action")), "SUC-ERR");

  // One access-log line per refusal, with its code.
  ASSERT_EQ(first->Terminate(), 0);
  std::vector<std::string> lines = first->OutputLines();
  if (second) {
    ASSERT_EQ(second->Terminate(), 0);
    for (const auto& line : second->OutputLines()) lines.push_back(line);
  }
  EXPECT_EQ(CountLines(lines, " POST /vendra/pop/base/logon 200 REGISTER-LIMITED "), 2);
  EXPECT_EQ(CountLines(lines, " POST /vendra/pop/base/logon 200 SUC-ERR "), 4);
  EXPECT_EQ(CountLines(lines, " POST /vendra/pop/sp/action 200 UPLOAD-TOO-SOON "), 1);
}

TEST_P(AbuseLimitTest, BehindAProxyTheForwardedAddressIsCounted) {
  if (GetParam() != "sqlite") GTEST_SKIP() << "the address is read by the front end; one store is enough";
  WriteFile(_dir.File("limited.json"), kLimitedEconomy);
  Start({"--economy", _dir.File("limited.json"), "--forwarded-for"});
  auto logon = [&](const std::string& forwardedFor) {
    std::vector<std::string> headers = {"Content-Type: application/json;charset=utf-8", "ref-sign-count: g"};
    if (!forwardedFor.empty()) headers.push_back("X-Forwarded-For: " + forwardedFor);
    return Code(HttpPost(_server->port(), "/vendra/pop/base/logon", R"({"prd-code":"7","app-uuid":"d"})", headers));
  };
  // The proxy appends the address it saw: what a client wrote before it does not count.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(logon("10.9.9." + std::to_string(i) + ", 198.51.100.1"), "SUC-ERR");
  EXPECT_EQ(logon("10.9.9.9, 198.51.100.1"), "REGISTER-LIMITED");
  EXPECT_EQ(logon("198.51.100.2"), "SUC-ERR");
  EXPECT_EQ(logon(""), "SUC-ERR");  // the proxy's own address, counted on its own
}

INSTANTIATE_TEST_SUITE_P(Stores, AbuseLimitTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace servertest
