// Claims checked against what the server counted, on each store: a scripted client that claims
// spins, 2048 cars, a level or cash far beyond the merges it reported is paid nothing, each
// refusal is counted in /metrics, and the same claims are paid once the merges are there.
#include <cstdint>
#include <string>

#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

using nlohmann::json;

// Bounds small enough to reach in a test: 60 lucky-draw points and 40 experience a counted merge,
// 30 counted merges between two merged 2048 cars, 5.00 of cash a day; player levels of 50, 80,
// 110 and 140 experience.
const char* kClaimEconomy = R"({
  "newPlayerReward": "1.00",
  "minPayout": "1.00",
  "mergeDirect": [{"min": "0.05", "max": "0.05"}],
  "luckyDraw": [{"min": "0.50", "max": "0.50"}],
  "cashTiers": [{"target": "1", "minBalance": "1.00", "loginDays": 1, "level": 1}],
  "carTiers": [],
  "limits": {"registrationsPerAddressPerHour": 0, "car2048MinIntervalSeconds": 0, "car2048PerDay": 0},
  "claims": {"spinPointsPerMerge": 60, "expPerMerge": 40, "mergesPer2048": 30, "cashPerDay": "5.00",
             "levelExp": [50, 80, 110, 140]}
})";

const json kAccount = {{"getChannel", 1}, {"userName", "Claim Tester"}, {"cellPhoneNumber", "5511900001111"}};

class ClaimTest : public ServerTest {
 protected:
  void StartClaims(std::vector<std::string> extra = {}) {
    WriteFile(_dir.File("claims.json"), kClaimEconomy);
    std::vector<std::string> args = {"--rate-limit", "1000", "--economy", _dir.File("claims.json")};
    args.insert(args.end(), extra.begin(), extra.end());
    Start(args);
  }

  static void Merges(GameClient& game, int n) {
    for (int i = 0; i < n; ++i) ASSERT_EQ(Code(game.Call("/pop/award/action")), "SUC-ERR");
  }

  // quaro_refusals_total{limit="..."} from /metrics.
  std::int64_t Refusals(const std::string& limit) {
    const HttpReply metrics = HttpGet(_server->port(), "/metrics");
    const std::string line = "quaro_refusals_total{limit=\"" + limit + "\"} ";
    const auto at = metrics.body.find(line);
    if (at == std::string::npos) return -1;
    return std::stoll(metrics.body.substr(at + line.size()));
  }

  static std::string Balance(GameClient& game) {
    return game.Call("/pop/cfg/tarList").json["resData"]["nowBal"].get<std::string>();
  }
};

TEST_P(ClaimTest, TenSpinsAfterTwoMerges_PaysNone_UntilTheMergesAreThere) {
  StartClaims();
  GameClient cheat = NewPlayer();
  Merges(cheat, 2);
  const std::string before = Balance(cheat);
  for (int spin = 1; spin <= 10; ++spin) {
    const HttpReply reply = cheat.Call("/pop/rdm/draw", {{"rdmCount", spin}});
    EXPECT_EQ(Code(reply), "DRAW-REFUSED") << "spin " << spin;
    EXPECT_FALSE(reply.json.contains("resData")) << reply.body;
  }
  EXPECT_EQ(Balance(cheat), before);
  EXPECT_EQ(Refusals("claim_spin"), 10);

  // Spin 1 needs 250 points: five counted merges at 60 points each; spin 2 then needs 650.
  Merges(cheat, 3);
  EXPECT_EQ(Code(cheat.Call("/pop/rdm/draw", {{"rdmCount", 1}})), "SUC-ERR");
  EXPECT_EQ(Code(cheat.Call("/pop/rdm/draw", {{"rdmCount", 2}})), "DRAW-REFUSED");
  Merges(cheat, 6);  // 11 merges: 810 points
  EXPECT_EQ(Code(cheat.Call("/pop/rdm/draw", {{"rdmCount", 2}})), "SUC-ERR");
  EXPECT_EQ(Refusals("claim_spin"), 11);
}

TEST_P(ClaimTest, A2048CarWithTooFewMergesSinceTheLast_IsNotCounted) {
  StartClaims();
  GameClient cheat = NewPlayer();
  Merges(cheat, 2);
  HttpReply reply = cheat.Call("/pop/sp/action");
  EXPECT_EQ(Code(reply), "UPLOAD-UNEARNED");
  EXPECT_EQ(reply.json["resData"]["allSpActs"], 0);
  EXPECT_EQ(Refusals("claim_car2048"), 1);

  Merges(cheat, 28);  // 30 since the start
  reply = cheat.Call("/pop/sp/action");
  EXPECT_EQ(Code(reply), "SUC-ERR");
  EXPECT_EQ(reply.json["resData"]["allSpActs"], 1);
  // The next one this soon can only be a lucky-draw prize: 30 merges allow (150 + 1800) / 400 =
  // 4 spins, so four such cars, and not a fifth.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Code(cheat.Call("/pop/sp/action")), "SUC-ERR") << i;
  EXPECT_EQ(Code(cheat.Call("/pop/sp/action")), "UPLOAD-UNEARNED");
  EXPECT_EQ(cheat.Call("/pop/cfg/tarList").json["resData"]["spAllAct"], 5);
  Merges(cheat, 30);
  EXPECT_EQ(Code(cheat.Call("/pop/sp/action")), "SUC-ERR");
  EXPECT_EQ(Refusals("claim_car2048"), 2);
}

TEST_P(ClaimTest, AWithdrawalReportingALevelBeyondTheMerges_IsRefusedAndPaysNothing) {
  StartClaims();
  GameClient cheat = NewPlayer();
  ASSERT_EQ(Code(cheat.Call("/pop/newer/draw")), "SUC-ERR");
  Merges(cheat, 3);  // 120 experience: level 2 (50) at most, not level 3 (130)
  json body = kAccount;
  body["req-val"] = 3;
  HttpReply reply = cheat.Call("/pop/target/obj/trans", body);
  EXPECT_EQ(Code(reply), "WITHDRAW-REFUSED");
  EXPECT_EQ(reply.json["resData"], "3");
  EXPECT_EQ(Refusals("claim_level"), 1);
  EXPECT_NE(Balance(cheat), "0.00");  // nothing moved into a payout

  body["req-val"] = 2;
  reply = cheat.Call("/pop/target/obj/trans", body);
  EXPECT_EQ(Code(reply), "SUC-ERR") << reply.body;
  EXPECT_EQ(reply.json["resData"], "0");
  EXPECT_EQ(Balance(cheat), "0.00");

  // A second account on the same device, then what the operator sees beside the payout.
  NewPlayer();
  ASSERT_EQ(_server->Terminate(), 0);
  std::string out;
  ASSERT_EQ(ServerProcess::RunToEnd({"--db", _db, "--payout-key", _dir.File("payout.key"), "--economy",
                                     _dir.File("claims.json"), "--list-payouts"},
                                    &out, nullptr),
            0);
  const json line = json::parse(out.substr(0, out.find('\n')), nullptr, false);
  ASSERT_TRUE(line.is_object()) << out;
  EXPECT_EQ(line["player"], cheat.uuid());
  EXPECT_EQ(line["amount"], "1.15");
  const json& e = line["evidence"];
  EXPECT_EQ(e["countedMerges"], 3);
  EXPECT_EQ(e["loginDays"], 1);
  EXPECT_EQ(e["accountAgeHours"], 0);
  EXPECT_EQ(e["creditsByKind"], (json{{"mergeDirect", "0.15"}, {"newPlayer", "1.00"}}));
  EXPECT_EQ(e["debits"], "1.15");
  EXPECT_EQ(e["ledgerMatchesBalance"], true);
  EXPECT_EQ(e["refusals"]["levels"], 1);
  EXPECT_EQ(e["refusals"]["spins"], 0);
  EXPECT_EQ(e["sameDevice"], 1);
  EXPECT_EQ(e["sameAddress"], 1);  // both from this machine
  // 130 experience for level 3 over 3 merges: 43.34 a merge, past the bound of 40.
  EXPECT_DOUBLE_EQ(e["nearestToBounds"]["expPerMerge"].get<double>(), 43.34);
  EXPECT_EQ(line["doubtful"], (json{"claims-refused", "claims-near-bound", "shared-device"}));
}

TEST_P(ClaimTest, CashPastTheDaysCap_IsNotCredited_TheNextDayItIsAgain) {
  StartClaims({"--test-clock"});
  GameClient game = NewPlayer();
  const std::int64_t day = 1900000000 / 86400 * 86400 + 3600;
  game.set_extraHeaders({"X-Quaro-Test-Time: " + std::to_string(day)});
  ASSERT_EQ(Code(game.Call("/pop/newer/draw")), "SUC-ERR");  // 1.00
  for (int i = 0; i < 80; ++i) EXPECT_EQ(Code(game.Call("/pop/award/action")), "SUC-ERR") << i;  // 4.00 more
  HttpReply reply = game.Call("/pop/award/action");
  EXPECT_EQ(Code(reply), "CASH-DAY-LIMIT");
  EXPECT_FALSE(reply.json.contains("resData"));
  EXPECT_EQ(Balance(game), "5.00");
  EXPECT_EQ(Refusals("cash_per_day"), 1);
  // The merge still counts: it was made, only not paid.
  EXPECT_EQ(game.Call("/pop/cfg/tarList").json["resData"]["tdyGates"], 81);

  game.set_extraHeaders({"X-Quaro-Test-Time: " + std::to_string(day + 86400)});
  EXPECT_EQ(Code(game.Call("/pop/award/action")), "SUC-ERR");
  EXPECT_EQ(Balance(game), "5.05");
}

INSTANTIATE_TEST_SUITE_P(Stores, ClaimTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace servertest
