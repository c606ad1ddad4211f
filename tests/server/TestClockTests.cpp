// The test clock: with --test-clock a game on a virtual calendar names each request's time in
// its test-clock header, and login days and account age follow it; without the flag the header
// means nothing.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

// One cash tier that needs three login days and a two-day-old account.
const char* kPatientEconomy = R"({
  "claims": {"spinPointsPerMerge": 0, "expPerMerge": 0, "mergesPer2048": 0, "cashPerDay": "0.00"},
  "newPlayerReward": "30.00",
  "minPayout": "1.00",
  "dayOffsetMinutes": 0,
  "cashTiers": [{"target": "5", "minBalance": "20.00", "loginDays": 3, "level": 1, "minAccountHours": 48}],
  "carTiers": []
})";

constexpr std::int64_t kHour = 3600;
// 01:00 UTC on a day in 2030: far from the real clock, so a request that used it would show.
constexpr std::int64_t kStart = 21990LL * 86400 + kHour;

const nlohmann::json kAccount = {{"req-val", 5}, {"getChannel", 0}, {"userEmail", "patient@example.org"}};

std::string TimeHeader(std::string_view value) { return HeaderLine(protocol::header::kTestTime, value); }
std::string TimeHeader(std::int64_t seconds) { return TimeHeader(std::to_string(seconds)); }

std::int64_t RealNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

class TestClockTest : public ServerTest {
 protected:
  void StartPatient(bool testClock) {
    WriteFile(_dir.File("patient.json"), kPatientEconomy);
    std::vector<std::string> args = {"--economy", _dir.File("patient.json"), "--rate-limit", "1000"};
    if (testClock) args.push_back("--test-clock");
    Start(args);
  }

  // A call made at `seconds` on the game's calendar.
  static HttpReply At(GameClient& player, std::int64_t seconds, const std::string& op,
                      const nlohmann::json& fields = nlohmann::json::object()) {
    player.set_extraHeaders({TimeHeader(seconds)});
    return player.Call(op, fields);
  }
};

TEST_P(TestClockTest, LoginDaysAndAccountAgeFollowTheHeader) {
  StartPatient(true);
  GameClient player(_server->port());
  player.set_extraHeaders({TimeHeader(kStart)});
  ASSERT_TRUE(player.Register());
  ASSERT_EQ(Code(At(player, kStart, "/pop/newer/draw")), "SUC-ERR");

  struct Step {
    std::int64_t at;  // seconds after kStart
    int loginDays;
    int accountDays;
  };
  // Two requests on the first day count one login day; the third day starts at 23 h + 24 h.
  for (const Step& step : {Step{0, 1, 1}, Step{2 * kHour, 1, 1}, Step{24 * kHour, 2, 2}, Step{47 * kHour + 1800, 3, 3}}) {
    const HttpReply list = At(player, kStart + step.at, "/pop/cfg/tarList");
    ASSERT_EQ(Code(list), "SUC-ERR") << list.body;
    EXPECT_EQ(list.json["resData"]["nowDays"], step.loginDays) << "at +" << step.at << " s";
    EXPECT_EQ(list.json["resData"]["daysCount"], step.accountDays) << "at +" << step.at << " s";
    EXPECT_EQ(list.json["Time"], (kStart + step.at) * 1000) << "the answer's time is the request's";
  }

  // Three login days, but 47.5 hours old: too new; half an hour later the tier pays.
  const HttpReply early = At(player, kStart + 47 * kHour + 1800, "/pop/target/obj/trans", kAccount);
  EXPECT_EQ(Code(early), "ACCOUNT-TOO-NEW");
  EXPECT_EQ(early.json["resData"], protocol::withdrawal::kAccountTooNew);
  const HttpReply paid = At(player, kStart + 48 * kHour, "/pop/target/obj/trans", kAccount);
  EXPECT_EQ(Code(paid), "SUC-ERR") << paid.body;
  EXPECT_EQ(paid.json["resData"], protocol::withdrawal::kAccepted);

  // A request without the header is on the real clock.
  player.set_extraHeaders({});
  const HttpReply real = player.Call("/pop/cfg/tarList");
  ASSERT_EQ(Code(real), "SUC-ERR");
  EXPECT_LT(std::llabs(real.json["Time"].get<std::int64_t>() - RealNowMs()), 60000);

  EXPECT_NE(_server->ErrorText().find("warning: --test-clock is on"), std::string::npos) << _server->ErrorText();
}

TEST_P(TestClockTest, WithoutTheFlagTheHeaderIsIgnored) {
  StartPatient(false);
  GameClient player(_server->port());
  player.set_extraHeaders({TimeHeader(kStart)});
  ASSERT_TRUE(player.Register());
  ASSERT_EQ(Code(At(player, kStart, "/pop/newer/draw")), "SUC-ERR");
  const HttpReply list = At(player, kStart + 5 * 24 * kHour, "/pop/cfg/tarList");
  ASSERT_EQ(Code(list), "SUC-ERR");
  EXPECT_EQ(list.json["resData"]["nowDays"], 1);
  EXPECT_EQ(list.json["resData"]["daysCount"], 1);
  EXPECT_LT(std::llabs(list.json["Time"].get<std::int64_t>() - RealNowMs()), 60000);
  // Five days on the game's calendar make no account old enough.
  EXPECT_EQ(Code(At(player, kStart + 5 * 24 * kHour, "/pop/target/obj/trans", kAccount)), "WITHDRAW-REFUSED");
  // Not even a malformed one is looked at.
  player.set_extraHeaders({TimeHeader("soon")});
  EXPECT_EQ(Code(player.Call("/pop/cfg/tarList")), "SUC-ERR");
  EXPECT_EQ(_server->ErrorText().find("test-clock"), std::string::npos) << _server->ErrorText();
}

TEST_P(TestClockTest, AMalformedTimeIsRefusedAndChangesNothing) {
  StartPatient(true);
  GameClient player(_server->port());
  player.set_extraHeaders({TimeHeader(kStart)});
  ASSERT_TRUE(player.Register());
  const std::vector<std::vector<std::string>> malformed = {
      {TimeHeader("soon")},
      {TimeHeader("1900000000.5")},
      {TimeHeader("-1")},
      {TimeHeader("+1900000000")},
      {TimeHeader("1e9")},
      {TimeHeader("0x71")},
      {TimeHeader("1900000000 1")},
      {TimeHeader("99999999999999999999")},
      {TimeHeader("253402300800")},                     // past the year 9999
      {std::string(protocol::header::kTestTime) + ";"},  // present, empty (curl's way)
      {TimeHeader(kStart), TimeHeader(kStart + 86400)},
  };
  for (const auto& headers : malformed) {
    player.set_extraHeaders(headers);
    const HttpReply reply = player.Call("/pop/newer/draw");
    EXPECT_EQ(reply.status, 400) << headers[0];
    EXPECT_EQ(Code(reply), "BAD-REQUEST") << headers[0];
  }
  // None of them paid the new-player reward; the edges of the range are times like any other.
  EXPECT_EQ(At(player, kStart, "/pop/cfg/tarList").json["resData"]["nowBal"], "0.00");
  for (const std::int64_t seconds : {std::int64_t{0}, std::int64_t{253402300799}}) {
    const HttpReply reply = At(player, seconds, "/pop/cfg/tarList");
    EXPECT_EQ(reply.status, 200) << seconds;
    EXPECT_EQ(reply.json["Time"], seconds * 1000);
  }
}

TEST(TestClock, RefusesToStartUnlessEveryListenAddressIsLoopback) {
  TempDir dir;
  const std::string db = "sqlite:" + dir.File("q.db");
  for (const char* bind : {"0.0.0.0", "::"}) {
    // Started, not run to its end: a server that wrongly listens is stopped with the test.
    std::string error;
    auto refused = ServerProcess::Start({"--test-clock", "--bind", bind, "--db", db}, &error);
    EXPECT_FALSE(refused) << bind << " was served";
    EXPECT_NE(error.find("--test-clock: cannot listen on"), std::string::npos) << error;
    EXPECT_NE(error.find("only a loopback address"), std::string::npos) << error;
  }
  // The same address without the flag is served (the refusal is the flag's, not the address's).
  std::string error;
  auto open = ServerProcess::Start({"--bind", "0.0.0.0", "--db", db}, &error);
  ASSERT_TRUE(open) << error;
  EXPECT_EQ(open->Terminate(), 0);
  auto loopback = ServerProcess::Start({"--test-clock", "--bind", "localhost", "--db", db}, &error);
  ASSERT_TRUE(loopback) << error;
  EXPECT_EQ(loopback->Terminate(), 0);
}

// The amounts one new player is paid: merge rewards, offers and lucky draws, in the order asked.
std::vector<std::string> AmountsDrawn(const std::vector<std::string>& extra) {
  TempDir dir;
  // The player spins without the merges a spin needs: the claim checks are off.
  WriteFile(dir.File("economy.json"),
            R"({"claims": {"spinPointsPerMerge": 0, "expPerMerge": 0, "mergesPer2048": 0, "cashPerDay": "0.00"}})");
  std::vector<std::string> args = {"--db", "sqlite:" + dir.File("q.db"), "--rate-limit", "0", "--economy",
                                   dir.File("economy.json")};
  args.insert(args.end(), extra.begin(), extra.end());
  std::string error;
  auto server = ServerProcess::Start(args, &error);
  if (!server) {
    ADD_FAILURE() << error;
    return {};
  }
  GameClient player(server->port());
  player.set_extraHeaders({TimeHeader(kStart)});
  EXPECT_TRUE(player.Register());
  std::vector<std::string> amounts;
  for (int i = 1; i <= 12; ++i) {
    for (const auto& [op, fields] : {std::pair<std::string, nlohmann::json>{"/pop/award/action", nlohmann::json::object()},
                                     {"/pop/award/show", nlohmann::json::object()},
                                     {"/pop/rdm/draw", {{"rdmCount", i}}}}) {
      const HttpReply reply = player.Call(op, fields);
      EXPECT_EQ(Code(reply), "SUC-ERR") << op << ": " << reply.body;
      amounts.push_back(reply.json["resData"].value("amount", ""));
    }
  }
  EXPECT_NE(server->ErrorText().find("amounts are drawn from seed"), std::string::npos) << server->ErrorText();
  return amounts;
}

TEST(TestClock, ASeedMakesAFreshServerDrawTheSameAmounts) {
  const auto first = AmountsDrawn({"--test-clock", "--seed", "11"});
  ASSERT_EQ(first.size(), 36u);
  EXPECT_EQ(AmountsDrawn({"--test-clock", "--seed", "11"}), first);
  // The seed decides them: another one draws another run (36 equal draws would be a wonder).
  EXPECT_NE(AmountsDrawn({"--test-clock", "--seed", "12"}), first);

  // Amounts a player could foretell belong to the test clock alone.
  std::string out, err;
  EXPECT_EQ(ServerProcess::RunToEnd({"--seed", "11"}, &out, &err), 2);
  EXPECT_NE(err.find("--seed is for a server on its test clock"), std::string::npos) << err;
  for (const char* bad : {"", "-1", "x", "1.5"}) {
    EXPECT_EQ(ServerProcess::RunToEnd({"--test-clock", "--seed", bad}, &out, &err), 2) << bad;
    EXPECT_NE(err.find("--seed needs a number"), std::string::npos) << bad << ": " << err;
  }
}

INSTANTIATE_TEST_SUITE_P(Stores, TestClockTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace servertest
