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
  "claims": {"spinPointsPerMerge": 0, "expPerMerge": 0, "mergesPer2048": 0, "cashPerDay": "0.00"},
  "limits": {"registrationsPerAddressPerHour": 4, "car2048MinIntervalSeconds": 3600, "car2048Burst": 1, "car2048PerDay": 10}
})";

// The registration limit counts clock hours, so a test that read the real clock would see the
// count start again whenever its run crossed the full hour. The servers run on the test clock and
// every request names the same moment, half-way through an hour.
constexpr long long kHalfPastAnHour = 21990LL * 86400 + 10 * 3600 + 1800;  // 10:30 UTC on a day in 2030
const std::string kTestTime = HeaderLine(protocol::header::kTestTime, std::to_string(kHalfPastAnHour));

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
                                         _dir.File("limited.json"), "--threads", "2", "--test-clock"};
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
    client.set_extraHeaders({kTestTime});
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
  const std::string logon = " POST " + Target("/pop/base/logon") + " 200 ";
  EXPECT_EQ(CountLines(lines, logon + "REGISTER-LIMITED "), 2);
  EXPECT_EQ(CountLines(lines, logon + "SUC-ERR "), 4);
  EXPECT_EQ(CountLines(lines, " POST " + Target("/pop/sp/action") + " 200 UPLOAD-TOO-SOON "), 1);
}

TEST_P(AbuseLimitTest, FreshAccountsReachNoPayoutWithTheBuiltInEconomy) {
  // Fifty new players from one address, each reporting 2048 cars as fast as it can and a high
  // level, then asking for every tier's payout: the registrations stop at the hour's share, no car
  // or level is taken without merges, and no tier pays an account made a moment ago.
  Start({"--rate-limit", "1000", "--test-clock"});
  int registered = 0;
  int limited = 0;
  std::vector<std::string> withdrawals;
  for (int i = 0; i < 50; ++i) {
    GameClient client(_server->port());
    client.set_extraHeaders({kTestTime});
    const HttpReply reply = client.Call("/pop/base/logon");
    if (Code(reply) == "REGISTER-LIMITED") {
      ++limited;
      continue;
    }
    ASSERT_EQ(Code(reply), "SUC-ERR");
    ++registered;
    client.set_uuid(reply.json["resData"]["userUuid"].get<std::string>());
    client.Call("/pop/newer/draw");
    // Without a merge reported, no 2048 car is counted at all.
    std::vector<std::string> cars;
    for (int j = 0; j < 5; ++j) cars.push_back(Code(client.Call("/pop/sp/action")));
    EXPECT_EQ(cars, std::vector<std::string>(5, std::string(protocol::code::kUploadUnearned)));
    const HttpReply withdrawal =
        client.Call("/pop/target/obj/trans", {{"req-val", 99}, {"getChannel", 0}, {"userEmail", "fast@example.org"}});
    withdrawals.push_back(Code(withdrawal) + ":" + withdrawal.json.value("resData", std::string("?")));
  }
  EXPECT_EQ(registered, 20);
  EXPECT_EQ(limited, 30);
  // Level 99 with no merge reported is beyond what the merges give (and the balance, 30.00 from
  // the new-player reward, is below the first cash tier anyway).
  for (const std::string& w : withdrawals)
    EXPECT_EQ(w, std::string(protocol::code::kWithdrawRefused) + ":" + std::string(protocol::withdrawal::kLevelTooLow));
  ASSERT_EQ(_server->Terminate(), 0);
  std::string pending;
  EXPECT_EQ(ServerProcess::RunToEnd({"--db", _db, "--payout-key", _dir.File("payout.key"), "--list-payouts"}, &pending,
                                    nullptr),
            0);
  EXPECT_EQ(pending, "") << "a payout is pending";
}

TEST_P(AbuseLimitTest, BehindAProxyTheForwardedAddressIsCounted) {
  WriteFile(_dir.File("limited.json"), kLimitedEconomy);
  Start({"--economy", _dir.File("limited.json"), "--forwarded-for", "--test-clock"});
  auto logon = [&](const std::string& forwardedFor) {
    namespace header = protocol::header;
    std::vector<std::string> headers = {HeaderLine(header::kContentType, header::kJsonContentType),
                                        HeaderLine(header::kSignCount, "g"), kTestTime};
    if (!forwardedFor.empty()) headers.push_back(HeaderLine(header::kForwardedFor, forwardedFor));
    return Code(HttpPost(_server->port(), Target("/pop/base/logon"), R"({"prd-code":"7","app-uuid":"d"})", headers));
  };
  // The proxy appends the address it saw: what a client wrote before it does not count.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(logon("10.9.9." + std::to_string(i) + ", 198.51.100.1"), "SUC-ERR");
  EXPECT_EQ(logon("10.9.9.9, 198.51.100.1"), "REGISTER-LIMITED");
  EXPECT_EQ(logon("198.51.100.2"), "SUC-ERR");
  EXPECT_EQ(logon(""), "SUC-ERR");  // the proxy's own address, counted on its own
  // The database counts addresses by their keyed tag and never holds one (SQLite's files are
  // read whole for it).
  ASSERT_EQ(_server->Terminate(), 0);
  if (GetParam() != "sqlite") return;
  const std::string path = _db.substr(std::string("sqlite:").size());
  const std::string stored = ReadFile(path) + ReadFile(path + "-wal");
  ASSERT_FALSE(stored.empty());
  for (const char* address : {"198.51.100.1", "198.51.100.2", "127.0.0.1"})
    EXPECT_EQ(stored.find(address), std::string::npos) << address;
}

INSTANTIATE_TEST_SUITE_P(Stores, AbuseLimitTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace servertest
