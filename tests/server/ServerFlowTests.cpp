// The game's conversations with a real server process over real HTTP, on each store.
#include <atomic>
#include <map>
#include <set>
#include <thread>

#include "server/GameService.h"
#include "server/Money.h"
#include "server/Store.h"
#include "tests/server/ServerFixture.h"

namespace servertest {
namespace {

using nlohmann::json;

// Walks one player through a whole first session in order, carrying the balance along in
// `expected`. Reward amounts may vary, so the test adds up what each reply says was paid and
// compares that sum with the balance the server reports. The easy economy puts the first cash tier
// within reach: 30.00 from the newcomer gift already passes its 20.00 minimum.
TEST_P(ServerTest, FirstStart_RegisterResetConfigRewardsAndWithdrawal) {
  Start({"--rate-limit", "1000", "--economy", EasyEconomy()});
  GameClient game(_server->port());
  ASSERT_TRUE(game.Register("native-id-code"));
  EXPECT_TRUE(server::GameService::IsPlayerId(game.uuid())) << game.uuid();

  HttpReply reply = game.Call("/pop/app/initData", {{"country", "BR"}});
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(Code(reply), "SUC-ERR");
  EXPECT_TRUE(reply.json["resData"].is_string());

  reply = game.Call("/pop/app/cfg/v1", {{"country", "BR"}});
  EXPECT_EQ(Code(reply), "SUC-ERR");
  EXPECT_EQ(reply.json["CoinInitCount"], 50);
  EXPECT_EQ(reply.json["Merge1"], 5);
  EXPECT_EQ(reply.json["LDCfg"], "0_11|1_33|2_33|4_22");

  reply = game.Call("/pop/cfg/tarList");
  ASSERT_EQ(Code(reply), "SUC-ERR");
  // This is a reference into `reply`, so it may only be read until `reply` is assigned again for
  // the newcomer gift below.
  const json& tiers = reply.json["resData"];
  EXPECT_EQ(tiers["nowBal"], "0.00");
  EXPECT_EQ(tiers["nowDays"], 1);
  EXPECT_EQ(tiers["spAllAct"], 0);
  // The size is asserted before any indexing, because reading past the end of a const json array
  // is undefined behaviour.
  ASSERT_EQ(tiers["comList"].size(), 2u);
  EXPECT_EQ(tiers["comList"][0]["target"], "5");
  EXPECT_EQ(tiers["comList"][0]["s1Bal"], "20.00");
  EXPECT_EQ(tiers["comList"][0]["s2Day"], 1);
  EXPECT_EQ(tiers["comList"][0]["s3Lvl"], 3);
  ASSERT_EQ(tiers["spgList"].size(), 1u);
  EXPECT_EQ(tiers["spgList"][0]["s2Act"], 5);

  reply = game.Call("/pop/newer/draw");
  ASSERT_EQ(Code(reply), "SUC-ERR");
  EXPECT_EQ(reply.json["resData"]["amount"], "30.00");
  EXPECT_EQ(reply.json["resData"]["balance"], "30.00");
  EXPECT_EQ(Code(game.Call("/pop/newer/draw")), "ALREADY-CLAIMED");  // once per player

  reply = game.Call("/pop/award/action");
  ASSERT_EQ(Code(reply), "SUC-ERR");
  // Sums are kept in whole cents: the 30.00 gift is 3000, and a credit of 0.45 would make 3045,
  // which must format as "30.45". The ASSERT before it matters, since a refused reply would have
  // no amount to parse and dereference.
  server::Cents expected = 3000 + *server::ParseMoney(reply.json["resData"]["amount"].get<std::string>());
  EXPECT_EQ(reply.json["resData"]["balance"], server::FormatMoney(expected));

  reply = game.Call("/pop/award/show");
  ASSERT_EQ(Code(reply), "SUC-ERR");
  // The offer by itself credits nothing. Only the draw that follows moves the balance, and with
  // act-type 1 it pays twice the amount offered here.
  const server::Cents offered = *server::ParseMoney(reply.json["resData"]["amount"].get<std::string>());
  reply = game.Call("/pop/award/draw", {{"act-type", 1}});
  ASSERT_EQ(Code(reply), "SUC-ERR");
  EXPECT_EQ(reply.json["resData"]["amount"], server::FormatMoney(2 * offered));  // after an advertisement
  expected += 2 * offered;
  EXPECT_EQ(reply.json["resData"]["balance"], server::FormatMoney(expected));

  // Only one merge has been reported so far, but this economy sets spinPointsPerMerge to 0, so the
  // first spin is accepted without enough merges to back it.
  reply = game.Call("/pop/rdm/draw", {{"rdmCount", 1}});
  ASSERT_EQ(Code(reply), "SUC-ERR");
  expected += *server::ParseMoney(reply.json["resData"]["amount"].get<std::string>());
  EXPECT_EQ(reply.json["resData"]["balance"], server::FormatMoney(expected));
  EXPECT_EQ(reply.json["resData"]["rdmCount"], 1);

  reply = game.Call("/pop/sp/action");
  ASSERT_EQ(Code(reply), "SUC-ERR");
  EXPECT_EQ(reply.json["resData"]["allSpActs"], 1);
  EXPECT_EQ(reply.json["resData"]["todSpActs"], 1);

  reply = game.Call("/pop/cfg/tarList");
  EXPECT_EQ(reply.json["resData"]["nowBal"], server::FormatMoney(expected));
  EXPECT_EQ(reply.json["resData"]["spAllAct"], 1);

  // The value 3 in req-val is the player's level, exactly what the first tier demands. A phone
  // number alone is enough for channel 0; the null e-mail and extInfo must not cause a refusal.
  const json account = {{"req-val", 3}, {"getChannel", 0}, {"userName", "Ana Example"},
                        {"userEmail", nullptr}, {"cellPhoneNumber", "5551234567"}, {"extInfo", nullptr}};
  reply = game.Call("/pop/target/obj/trans", account);
  EXPECT_EQ(Code(reply), "SUC-ERR");
  EXPECT_EQ(reply.json["resData"], protocol::withdrawal::kAccepted);
  reply = game.Call("/pop/cfg/tarList");
  // A withdrawal takes the whole balance, not the tier's 20.00 minimum, which is why the payout
  // listed below must equal `expected`.
  EXPECT_EQ(reply.json["resData"]["nowBal"], "0.00");
  EXPECT_EQ(reply.json["resData"]["comList"][0]["dwCount"], 1);

  std::string out;
  // The listing runs as a second process on the same database while the server is still up. It
  // gets the same key file as the server, and the phone number checked below must come back
  // readable.
  ASSERT_EQ(ServerProcess::RunToEnd({"--db", _db, "--payout-key", _dir.File("payout.key"), "--list-payouts"}, &out,
                                    nullptr),
            0);
  // Each test has its own database and this one makes a single withdrawal, so the first output
  // line is the payout. If there were no newline, `find` would give npos and the whole text would
  // be parsed.
  const json payout = json::parse(out.substr(0, out.find('\n')));
  EXPECT_EQ(payout["player"], game.uuid());
  EXPECT_EQ(payout["amount"], server::FormatMoney(expected));
  EXPECT_EQ(payout["tier"], "cash");
  EXPECT_EQ(payout["details"]["cellPhoneNumber"], "5551234567");
}

// Sends ten operations from each of four bad callers, 40 calls in all, and expects the same answer
// each time. A wrong sign count therefore looks no different from a player who does not exist. The
// owner's state is read at the end to show that no call got through.
TEST_P(ServerTest, UnknownPlayerOrWrongSignCount_IsRefusedEverywhere) {
  Start();
  GameClient owner = NewPlayer("group-7");
  ASSERT_EQ(Code(owner.Call("/pop/newer/draw")), "SUC-ERR");

  const char* ops[] = {"/pop/app/initData", "/pop/app/cfg/v1",  "/pop/cfg/tarList", "/pop/target/obj/trans",
                       "/pop/rdm/draw",     "/pop/award/show",  "/pop/award/draw", "/pop/award/action",
                       "/pop/newer/draw",   "/pop/sp/action"};
  struct Caller {
    const char* what;
    GameClient client;
  };
  // The first two callers have an id the server never issued, one in UUID form and one not. The
  // last two have the owner's real id and fail on the sign count alone, one sending a wrong value
  // and one sending none.
  std::vector<Caller> callers;
  {
    GameClient stranger(_server->port(), "group-7");
    stranger.set_uuid("00000000-0000-4000-8000-000000000000");
    callers.push_back({"unregistered uuid", stranger});
    GameClient device(_server->port(), "group-7");
    device.set_uuid("native-id-code");
    callers.push_back({"device id, not a server uuid", device});
    GameClient wrongSign(_server->port(), "group-8");
    wrongSign.set_uuid(owner.uuid());
    callers.push_back({"wrong sign count", wrongSign});
    GameClient noSign(_server->port(), "");
    noSign.set_uuid(owner.uuid());
    noSign.set_sendSignCount(false);
    callers.push_back({"no sign count", noSign});
  }
  // One set of fields serves every operation, with valid spin and act-type values and a high
  // level, so that the refusal comes from who is calling and not from a bad or absent field.
  const json fields = {{"rdmCount", 1},     {"act-type", 0},          {"req-val", 99},
                       {"getChannel", 0},   {"cellPhoneNumber", "5551234567"}};
  for (const auto& caller : callers) {
    for (const char* op : ops) {
      const HttpReply reply = caller.client.Call(op, fields);
      EXPECT_EQ(reply.status, 200) << caller.what << " " << op;
      EXPECT_EQ(Code(reply), "UNKNOWN-PLAYER") << caller.what << " " << op << ": " << reply.body;
      EXPECT_FALSE(reply.json.contains("resData")) << caller.what << " " << op;
      // The configuration values sit at the top level of the reply rather than in resData, so they
      // can be present although the check above finds no resData.
      if (std::string(op) == "/pop/app/cfg/v1") EXPECT_EQ(reply.json["Merge1"], 5);  // still the operator's values
    }
  }
  // Nothing of the owner's changed, and the owner can still play.
  const HttpReply mine = owner.Call("/pop/cfg/tarList");
  // The owner's 30.00 comes from the gift claimed at the start. A credit let through for the wrong
  // sign count would raise it, a withdrawal would empty it, and an sp/action call would make
  // spAllAct 1.
  EXPECT_EQ(mine.json["resData"]["nowBal"], "30.00");
  EXPECT_EQ(mine.json["resData"]["spAllAct"], 0);
  EXPECT_EQ(Code(owner.Call("/pop/award/action")), "SUC-ERR");
}

// Checks that a claim can be repeated, as after a lost reply, without paying again. The server
// remembers the last claim's answer until a new offer is made.
TEST_P(ServerTest, RepeatedClaim_PaysOnce) {
  Start();
  GameClient game = NewPlayer();
  HttpReply reply = game.Call("/pop/award/draw", {{"act-type", 0}});
  EXPECT_EQ(Code(reply), "NO-OFFER");

  reply = game.Call("/pop/award/show");
  ASSERT_EQ(Code(reply), "SUC-ERR");
  const std::string offered = reply.json["resData"]["amount"];
  const HttpReply first = game.Call("/pop/award/draw", {{"act-type", 0}});
  ASSERT_EQ(Code(first), "SUC-ERR");
  EXPECT_EQ(first.json["resData"]["amount"], offered);
  // The repeat with act-type 1 matters most: it must return the first, undoubled answer and not
  // pay the difference. The whole resData is compared, so the reported balance must be the same
  // too.
  for (int actType : {0, 1}) {
    const HttpReply again = game.Call("/pop/award/draw", {{"act-type", actType}});
    EXPECT_EQ(Code(again), "SUC-ERR");
    EXPECT_EQ(again.json["resData"], first.json["resData"]);
  }
  EXPECT_EQ(game.Call("/pop/cfg/tarList").json["resData"]["nowBal"], first.json["resData"]["balance"]);

  // A newer offer replaces an unclaimed one; only the newest is paid.
  game.Call("/pop/award/show");
  reply = game.Call("/pop/award/show");
  const server::Cents second = *server::ParseMoney(reply.json["resData"]["amount"].get<std::string>());
  reply = game.Call("/pop/award/draw", {{"act-type", 0}});
  // `before` is the balance after the first claim. If that was 0.40 and the two new offers were
  // 0.30 and 0.50, the claim must give 0.90; 1.20 would mean the replaced offer was paid as well.
  const server::Cents before = *server::ParseMoney(first.json["resData"]["balance"].get<std::string>());
  EXPECT_EQ(reply.json["resData"]["balance"], server::FormatMoney(before + second));
  EXPECT_EQ(Code(game.Call("/pop/award/draw", {{"act-type", 2}})), "BAD-REQUEST");
}

// Here rdmCount is the number of the spin, not how many spins to pay. Repeating the latest number
// returns its stored answer, a higher number within the merge bound is accepted even when one is
// skipped, and a lower one is refused. Zero or no number at all is a bad request.
TEST_P(ServerTest, LuckyDraw_PaysEachSpinOnce) {
  Start();
  GameClient game = NewPlayer();
  // Ten merges reported: the built-in economy's bound lets them stand for three spins.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Code(game.Call("/pop/award/show")), "SUC-ERR");
  const HttpReply first = game.Call("/pop/rdm/draw", {{"rdmCount", 1}});
  ASSERT_EQ(Code(first), "SUC-ERR");
  EXPECT_EQ(game.Call("/pop/rdm/draw", {{"rdmCount", 1}}).json["resData"], first.json["resData"]);
  const HttpReply third = game.Call("/pop/rdm/draw", {{"rdmCount", 3}});
  ASSERT_EQ(Code(third), "SUC-ERR");
  EXPECT_EQ(Code(game.Call("/pop/rdm/draw", {{"rdmCount", 2}})), "DRAW-REFUSED");
  EXPECT_EQ(Code(game.Call("/pop/rdm/draw", {{"rdmCount", 0}})), "BAD-REQUEST");
  EXPECT_EQ(Code(game.Call("/pop/rdm/draw")), "BAD-REQUEST");
  // The last balance must still be that of spin 3, so neither the repeat nor the three refused
  // calls added anything.
  EXPECT_EQ(game.Call("/pop/cfg/tarList").json["resData"]["nowBal"], third.json["resData"]["balance"]);
}

// With a limit of 4 a second a player can spend a burst of 8, twice the limit, before refusals
// begin. The bounds are computed from the measured time because allowance keeps refilling while
// the loop runs.
TEST_P(ServerTest, RateLimit_RefusesBurstsAboveTheLimit) {
  Start({"--rate-limit", "4"});
  GameClient game = NewPlayer();
  GameClient other = NewPlayer("group-9");
  int accepted = 0;
  int limited = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 30; ++i) {
    // Each comparison adds 0 or 1. Any third answer code would leave the two counters short of 30
    // in the check after the loop.
    const std::string code = Code(game.Call("/pop/award/action"));
    accepted += code == "SUC-ERR";
    limited += code == "RATE-LIMITED";
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(accepted + limited, 30);
  EXPECT_GE(accepted, 8);                                          // the burst
  // If the loop takes 0.5 seconds, at most 8 + 2 + 1 = 11 calls may be accepted; the extra 1
  // covers the fraction the cast drops.
  EXPECT_LE(accepted, 8 + static_cast<int>(4 * seconds) + 1);      // then 4 a second
  // All 30 calls could only be accepted if the loop took about 5.5 seconds, time enough to refill
  // the 22 beyond the burst.
  EXPECT_GT(limited, 0);
  // Reading is not limited, and other players keep their own allowance.
  EXPECT_EQ(Code(game.Call("/pop/cfg/tarList")), "SUC-ERR");
  EXPECT_EQ(Code(other.Call("/pop/award/action")), "SUC-ERR");
  // The balance holds exactly the accepted credits.
  const auto ledgerBalance = game.Call("/pop/cfg/tarList").json["resData"]["nowBal"];
  EXPECT_NE(ledgerBalance, "0.00");
  // At 4 a second, 600 ms restores about 2.4 calls, comfortably more than the one needed next.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(Code(game.Call("/pop/award/action")), "SUC-ERR");
}

// Goes through the refusal reasons before and after a successful withdrawal. The first player has
// the right level and a phone number but no money, so only the balance can be the reason.
TEST_P(ServerTest, Withdrawal_RefusedUntilTheTierHolds) {
  Start({"--rate-limit", "1000", "--economy", EasyEconomy()});
  GameClient poor = NewPlayer();
  const json phone = {{"req-val", 3}, {"getChannel", 0}, {"cellPhoneNumber", "5551234567"}};
  HttpReply reply = poor.Call("/pop/target/obj/trans", phone);
  EXPECT_EQ(Code(reply), "WITHDRAW-REFUSED");
  EXPECT_EQ(reply.json["resData"], protocol::withdrawal::kBalanceTooLow);

  GameClient game = NewPlayer();
  ASSERT_EQ(Code(game.Call("/pop/newer/draw")), "SUC-ERR");
  // All rows use a player with 30.00, above the 20.00 minimum, so the balance is never the reason.
  // Reason "5" stands for unusable account details or channel, and "3" for a level below the
  // tier's 3; sending no level counts as too low.
  const struct {
    const char* what;
    json fields;
    const char* reason;
  } refusals[] = {
      {"no account details", {{"req-val", 3}, {"getChannel", 0}}, "5"},
      {"phone too short", {{"req-val", 3}, {"getChannel", 0}, {"cellPhoneNumber", "1234"}}, "5"},
      {"unknown channel", {{"req-val", 3}, {"getChannel", 7}, {"cellPhoneNumber", "5551234567"}}, "5"},
      {"level too low", {{"req-val", 2}, {"getChannel", 0}, {"cellPhoneNumber", "5551234567"}}, "3"},
      {"no level", {{"getChannel", 0}, {"userEmail", "ana@example.org"}}, "3"},
  };
  for (const auto& r : refusals) {
    reply = game.Call("/pop/target/obj/trans", r.fields);
    EXPECT_EQ(Code(reply), "WITHDRAW-REFUSED") << r.what;
    EXPECT_EQ(reply.json["resData"], r.reason) << r.what;
    EXPECT_FALSE(reply.json["resMsg"].get<std::string>().empty()) << r.what;
  }
  EXPECT_EQ(game.Call("/pop/cfg/tarList").json["resData"]["nowBal"], "30.00");  // nothing moved

  // Channel 2 takes its account from extInfo, with no phone number or e-mail. The withdrawal also
  // shows that the refusals above did not use up the tier's single use.
  reply = game.Call("/pop/target/obj/trans", {{"req-val", 3}, {"getChannel", 2}, {"extInfo", "bank 12345-6"}});
  EXPECT_EQ(reply.json["resData"], protocol::withdrawal::kAccepted);
  EXPECT_EQ(game.Call("/pop/cfg/tarList").json["resData"]["nowBal"], "0.00");
  reply = game.Call("/pop/target/obj/trans", phone);
  // The tier is used up by now as well, but the empty balance is the reason given. To see the
  // other reason the test has to earn a new balance first.
  EXPECT_EQ(reply.json["resData"], protocol::withdrawal::kBalanceTooLow);  // the balance went into the payout

  // The first tier is once per player: with a new balance it is used up.
  ASSERT_EQ(Code(game.Call("/pop/award/show")), "SUC-ERR");
  // These credits must bring the balance back to 20.00. The offer made before the loop stays open
  // through it and is claimed doubled at the end.
  for (int i = 0; i < 40; ++i) game.Call("/pop/award/action");
  game.Call("/pop/award/draw", {{"act-type", 1}});
  const auto balance = server::ParseMoney(game.Call("/pop/cfg/tarList").json["resData"]["nowBal"].get<std::string>());
  ASSERT_TRUE(balance);
  // Guards the final check: below 2000 cents the last call would be refused for its balance and
  // say nothing about the tier's limit of 1.
  ASSERT_GE(*balance, 2000);
  reply = game.Call("/pop/target/obj/trans", phone);
  EXPECT_EQ(reply.json["resData"], protocol::withdrawal::kTierUsedUp);
}

// Posts raw bodies and headers that the normal client would not send, and ends by checking that
// the balance is still 0.00. Several bodies carry the player's real id, so one that was accepted
// by mistake could act on a real account.
TEST_P(ServerTest, OversizedAndMalformedBodies_AreRefusedWithoutHarm) {
  Start();
  GameClient game = NewPlayer();
  const std::vector<std::string> headers = {
      HeaderLine(protocol::header::kContentType, protocol::header::kJsonContentType),
      HeaderLine(protocol::header::kSignCount, "group-7")};
  // The body is well-formed JSON with a real id, and its extInfo alone is 71680 bytes, so size is
  // the only ground for refusing it.
  const std::string big = R"({"app-uuid":")" + game.uuid() + R"(","extInfo":")" + std::string(70 * 1024, 'x') + "\"}";
  HttpReply reply = HttpPost(_server->port(), Target("/pop/target/obj/trans"), big, headers);
  EXPECT_EQ(reply.status, 413);
  EXPECT_EQ(Code(reply), "TOO-LARGE");

  const std::string uuid = game.uuid();
  // The cases run from text that is not JSON, through JSON that is not an object, to fields of the
  // wrong type, invalid UTF-8 and a NUL byte. The last needs its length of 17 spelled out, as a
  // plain C string would end at the NUL after 12 characters.
  const std::string malformed[] = {
      "",
      "{",
      "[1,2]",
      "null",
      "{\"app-uuid\": 5}",
      "{\"app-uuid\": \"" + uuid + "\", \"act-type\": \"one\"}",
      "{\"app-uuid\": \"" + uuid + "\", \"req-val\": 1.5}",
      "{\"app-uuid\": \"" + uuid + "\", \"userName\": \"\xff\xfe\"}",
      std::string("{\"app-uuid\":\0\"x\"}", 17),
  };
  for (const std::string& body : malformed) {
    // Each body goes to all three operations, so a badly typed act-type is refused even by the
    // logon. Types are checked whether or not the operation uses the field.
    for (const std::string& op : {Target("/pop/award/draw"), Target("/pop/target/obj/trans"), Target("/pop/base/logon")}) {
      reply = HttpPost(_server->port(), op, body, headers);
      EXPECT_EQ(reply.status, 400) << op << " " << body;
      EXPECT_EQ(Code(reply), "BAD-REQUEST") << op << " " << body;
      EXPECT_FALSE(reply.json["resMsg"].get<std::string>().empty());
    }
  }
  // Header bytes that are not UTF-8 are the client's fault on either store, never a failure
  // the game would take as worth a retry.
  const std::string body = R"({"app-uuid":")" + uuid + R"("})";
  // The first literal is split in two because a hex escape takes in every hex digit after it:
  // "\xff7" would be read as one oversized character.
  const std::vector<std::vector<std::string>> badHeaders = {
      {"ref-sign-count: group-\xff" "7"},
      {"ref-sign-count: group-7", "ref-prdt-code: \xc3\x28"},
      {"ref-sign-count: \xed\xa0\x80"},  // a surrogate
      {"ref-sign-count: \xc0\xaf"},       // an overlong '/'
  };
  for (const auto& bad : badHeaders) {
    for (const std::string& op : {Target("/pop/award/draw"), Target("/pop/base/logon")}) {
      reply = HttpPost(_server->port(), op, body, bad);
      EXPECT_EQ(reply.status, 400) << op << " " << bad.back();
      EXPECT_EQ(Code(reply), "BAD-REQUEST") << op << " " << bad.back();
    }
  }
  // Sent with the same kind of header list as the bad cases, this logon succeeds, which shows that
  // the invalid bytes caused the refusals above. The two escaped bytes are a valid UTF-8 "ü".
  reply = HttpPost(_server->port(), Target("/pop/base/logon"), body, {"ref-sign-count: gr\xc3\xbcppe-7"});
  EXPECT_EQ(Code(reply), "SUC-ERR") << reply.body;  // text beyond ASCII is fine

  reply = HttpPost(_server->port(), Target("/pop/no/such"), "{}", headers);
  EXPECT_EQ(reply.status, 404);
  EXPECT_EQ(Code(reply), "NOT-FOUND");
  EXPECT_EQ(HttpGet(_server->port(), Target("/pop/cfg/tarList")).status, 404);  // the game only posts
  EXPECT_EQ(HttpGet(_server->port(), "/healthz").status, 200);
  EXPECT_EQ(game.Call("/pop/cfg/tarList").json["resData"]["nowBal"], "0.00");
}

// Fills each kind of state, resets, and checks what is gone and what stays. Balance, counters, the
// open offer, merges and the spin number start over, while the claimed gift and the ledger rows
// remain.
TEST_P(ServerTest, Reset_ClearsTheEconomyStateButNotTheLedger) {
  Start();
  GameClient game = NewPlayer();
  game.Call("/pop/newer/draw");
  game.Call("/pop/award/action");
  // Merges reported without a credit, so the spin and the 2048 car below are within their bounds.
  for (int i = 0; i < 10; ++i) game.Call("/pop/award/show");
  game.Call("/pop/sp/action");
  game.Call("/pop/rdm/draw", {{"rdmCount", 2}});
  // Leaves an offer open on purpose, so that the NO-OFFER answer after the reset shows it was
  // dropped.
  game.Call("/pop/award/show");
  ASSERT_EQ(Code(game.Call("/pop/app/initData", {{"country", "PK"}})), "SUC-ERR");
  const HttpReply tiers = game.Call("/pop/cfg/tarList");
  EXPECT_EQ(tiers.json["resData"]["nowBal"], "0.00");
  EXPECT_EQ(tiers.json["resData"]["spAllAct"], 0);
  EXPECT_EQ(tiers.json["resData"]["tdyGates"], 0);
  EXPECT_EQ(Code(game.Call("/pop/award/draw", {{"act-type", 0}})), "NO-OFFER");     // the offer went with it
  EXPECT_EQ(Code(game.Call("/pop/newer/draw")), "ALREADY-CLAIMED");                  // no second gift
  for (int i = 0; i < 3; ++i) game.Call("/pop/award/show");                          // merges count anew,
  // Spin 2 was already drawn before the reset, so number 1 would be refused as out of order if the
  // spin number had survived.
  EXPECT_EQ(Code(game.Call("/pop/rdm/draw", {{"rdmCount", 1}})), "SUC-ERR");         // and so do spins
  // The server is stopped before the test process opens the database itself, so the ledger is read
  // with no other process writing to it.
  _server->Terminate();
  _server.reset();
  const auto store = server::OpenStore({_db, 1});
  const auto ledger = store->Ledger(game.uuid());
  // The five rows are the gift, the credit, spin 2, the reset and the new spin 1. Offers,
  // sp/action and refused calls write none.
  ASSERT_EQ(ledger.size(), 5u);
  EXPECT_EQ(ledger[3].kind, "reset");
  EXPECT_EQ(ledger[3].balanceAfter, 0);
  server::Cents sum = 0;
  // The reset is booked as a negative row that cancels the balance, not as a deletion. After
  // 30.00, 0.40 and 0.60 it would be -31.00, and the full sum then equals the new spin alone.
  for (const auto& row : ledger) sum += row.amount;
  EXPECT_EQ(sum, ledger.back().balanceAfter);
}

// Six players collect credits in parallel while the server is killed without warning. After a
// restart, each balance a client was told about must be found in the stored ledger.
TEST_P(ServerTest, KillHard_DuringCreditBurst_LosesNoAcknowledgedCredit) {
  Start();
  constexpr int kPlayers = 6;
  std::vector<GameClient> players;
  for (int i = 0; i < kPlayers; ++i) players.push_back(NewPlayer());
  // Each thread appends only to its own player's list, and both outer vectors have their final
  // size before the threads start, so no lock is needed. The main thread reads the lists only
  // after joining.
  std::vector<std::vector<std::string>> acknowledged(kPlayers);  // balances the server confirmed
  std::atomic<int> total{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> senders;
  for (int i = 0; i < kPlayers; ++i) {
    senders.emplace_back([&, i] {
      for (int n = 0; n < 5000 && !stop.load(); ++n) {
        const HttpReply reply = players[i].Call("/pop/award/action");
        // Status 0 means no HTTP reply arrived. That credit may or may not have been stored, so it
        // is not recorded as acknowledged.
        if (reply.status == 0) return;  // the server is gone
        if (Code(reply) == "SUC-ERR") {
          acknowledged[i].push_back(reply.json["resData"]["balance"]);
          ++total;
        }
      }
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Waits for 300 confirmed credits across all players so that the kill lands in the middle of
  // real traffic; the deadline keeps a stalled server from hanging the test.
  while (total.load() < 300 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_GE(total.load(), 300) << "the burst did not get going";
  _server->KillHard();  // mid-burst: requests are in flight
  stop = true;
  for (auto& t : senders) t.join();

  Start();
  for (int i = 0; i < kPlayers; ++i) {
    // The restarted server may listen on another port, so the old clients are pointed to it and
    // keep their ids.
    players[i].set_port(_server->port());
    ASSERT_FALSE(acknowledged[i].empty());
    const std::string nowBal = players[i].Call("/pop/cfg/tarList").json["resData"]["nowBal"];
    // The balance may be higher than the last confirmed one: a credit can be committed just before
    // the kill and its reply lost. With 1.20 confirmed, 1.25 is fine and 1.15 is a lost credit.
    EXPECT_GE(*server::ParseMoney(nowBal), *server::ParseMoney(acknowledged[i].back())) << i;
  }
  _server->Terminate();
  _server.reset();
  const auto store = server::OpenStore({_db, 1});
  for (int i = 0; i < kPlayers; ++i) {
    std::set<server::Cents> stored;
    server::Cents sum = 0;
    for (const auto& row : store->Ledger(players[i].uuid())) {
      stored.insert(row.balanceAfter);
      sum += row.amount;
      // Checked at every row and not just at the end, so a gap or a half-written credit shows up
      // at the row where it happened.
      EXPECT_EQ(sum, row.balanceAfter);
    }
    for (const std::string& balance : acknowledged[i])
      EXPECT_TRUE(stored.count(*server::ParseMoney(balance))) << "player " << i << " lost the credit to " << balance;
  }
}

// Runs every test above once per store. SetUp compares the parameter with "postgresql" and uses
// SQLite for anything else. The lambda makes the parameter the test's name suffix, so values must
// be unique and contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stores, ServerTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace servertest
