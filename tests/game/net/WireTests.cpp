// What the server sees: headers, body keys and values, for the game's own requests.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "game/net/C2SRecordsJson.h"
#include "game/net/HttpQuaroManager.h"
#include "game/net/RequestQuaroManager.h"
#include "game/net/WireBody.h"
#include "protocol/Protocol.h"
#include "game/profile/UserQuaroManager.h"
#include "protocol/Protocol.h"
#include "runtime/core/Log.h"
#include "tests/game/net/LoopbackServer.h"
#include "tests/game/net/NetWorld.h"

using nettest::LoopbackServer;
using nettest::NetWorld;
using nettest::ScriptedAnswer;
using nettest::Wire;
using runtime::json::Json;

namespace {

Json Parse(const std::string& text) {
  Json parsed;
  // EXPECT and not ASSERT, because gtest's ASSERT needs a function that returns void. After bad
  // text the caller gets whatever parsed holds, with the failure already recorded.
  EXPECT_TRUE(runtime::json::ParseText(text, parsed)) << text;
  return parsed;
}

namespace header = protocol::header;

std::string LoopbackBase(const LoopbackServer& server) {
  // Plain http passes SetBaseUrl here because the host is this machine; the base path at the end
  // meets its rule on how a base URL must end.
  return "http://127.0.0.1:" + std::to_string(server.port()) + std::string(protocol::kBasePath);
}

// The path a request for an operation path ("/pop/award/show") arrives at.
std::string Target(std::string_view operationPath) {
  return std::string(protocol::kBasePath) + std::string(operationPath);
}

}  // namespace

TEST(WireBody, KeysTakeHyphens_AbsentTextsAreNull_ValuesStayAsTyped) {
  QuaroC2SBase plain;
  plain.prd_code = "7";
  // The unset app_uuid is written as null and its key is kept, so the server sees the same keys
  // whether or not a value is known.
  EXPECT_EQ(WireBody::Text(plain), R"({"prd-code":"7","app-uuid":null})");

  MergeRewardGetQuaroQuaroC2SData claim;
  claim.app_uuid = "id_with_underscores";
  claim.act_type = 1;
  // The base record's keys come first and the derived one's after them. The id keeps its
  // underscores, since hyphens are for keys alone.
  EXPECT_EQ(WireBody::Text(claim), R"({"prd-code":null,"app-uuid":"id_with_underscores","act-type":1})");

  Json nested = Json::parse(R"({"a_b":[{"c_d":"e_f"}],"g":{"h_i":null}})");
  // Works in place and goes down through arrays and objects: "c_d" inside the list becomes "c-d",
  // while its value "e_f" stays as it is.
  WireBody::HyphenateKeys(nested);
  EXPECT_EQ(runtime::json::DumpText(nested), R"({"a-b":[{"c-d":"e_f"}],"g":{"h-i":null}})");
}

TEST(WireBody, ServerSeesTheGameHeadersAndHyphenatedKeys) {
  NetWorld world(Wire::Curl);
  LoopbackServer server;
  server.Script(Target("/pop/app/initData"), ScriptedAnswer{200, R"({"resCode":"SUC-ERR","resData":"0"})"});
  // The base URL has to be set before the request, or it would go to the default address instead
  // of this server.
  ASSERT_TRUE(HttpQuaroManager::Instance().SetBaseUrl(LoopbackBase(server)));
  // Every source gets a value of its own, so the checks below can tell where each header and key
  // was filled from.
  world.record().UUId = "player_1";
  world.record().SignCount = "group-7";
  UserQuaroManager::Instance().Area = "sa_east";
  HttpQuaroManager::Instance().GetMarkerCode = [] { return std::string("marker-3"); };
  RequestQuaroManager::Instance().Links.GetVersionCode = [] { return std::string("1.0.7"); };
  // Optional, so that the wait can tell "no answer yet" from an answer of false.
  std::optional<bool> result;
  RequestQuaroManager::Instance().UserClear([&](bool ok) { result = ok; });
  ASSERT_TRUE(world.RunUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(*result);

  const auto seen = server.Seen();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, Target("/pop/app/initData"));
  // The marker code travels in the header, while the body's prd-code carries the version code,
  // "1.0.7". The two are easily mixed up.
  EXPECT_EQ(seen[0].Header(header::kProductCode), "marker-3");
  EXPECT_EQ(seen[0].Header(header::kSignCount), "group-7");
  EXPECT_EQ(seen[0].Header(header::kContentType), header::kJsonContentType);
  EXPECT_EQ(Parse(seen[0].body), Json::parse(R"({"prd-code":"1.0.7","app-uuid":"player_1","country":"sa_east"})"));
}

TEST(WireBody, MarkerCodeIsReadAnewForEveryAttempt) {
  NetWorld world(Wire::Curl);
  LoopbackServer server;
  server.Script(Target("/pop/award/show"), ScriptedAnswer{500, "{}"});
  server.Script(Target("/pop/award/show"), ScriptedAnswer{200, R"({"resCode":"SUC-ERR","resData":{"amount":"0.10"}})"});
  ASSERT_TRUE(HttpQuaroManager::Instance().SetBaseUrl(LoopbackBase(server)));
  int reads = 0;
  // Each read gives a new value, so a marker kept from the first attempt would show up as a second
  // "m1".
  HttpQuaroManager::Instance().GetMarkerCode = [&] { return "m" + std::to_string(++reads); };
  runtime::Log::Capture capture;
  std::shared_ptr<MergeRewardQuaroS2C> offer;
  RequestQuaroManager::Instance().MergeReward([&](std::shared_ptr<MergeRewardQuaroS2C> a) { offer = std::move(a); });
  ASSERT_TRUE(world.RunUntil([&] { return offer != nullptr; }));
  EXPECT_EQ(offer->resData->amount, "0.10");
  const auto seen = server.Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].Header(header::kProductCode), "m1");
  EXPECT_EQ(seen[1].Header(header::kProductCode), "m2");
  // A record without a sign count sends the header with no value (which the server reads as none).
  const std::string signCount = seen[0].Header(header::kSignCount);
  // Either form is accepted because a header with no value may be seen by the server as empty or
  // as not there.
  EXPECT_TRUE(signCount == "" || signCount == "<missing>") << signCount;
}

TEST(WireBody, AGameClockSetForFastRunsGoesOnEveryAttempt_WithoutOneNoTestTimeIsSent) {
  NetWorld world(Wire::Curl);
  LoopbackServer server;
  // A failed attempt, then its retry; then a second exchange with no clock set.
  server.Script(Target("/pop/award/show"), ScriptedAnswer{500, "{}"});
  server.Script(Target("/pop/award/show"), ScriptedAnswer{200, R"({"resCode":"SUC-ERR","resData":{"amount":"0.10"}})"});
  server.Script(Target("/pop/award/show"), ScriptedAnswer{200, R"({"resCode":"SUC-ERR","resData":{"amount":"0.20"}})"});
  ASSERT_TRUE(HttpQuaroManager::Instance().SetBaseUrl(LoopbackBase(server)));
  // The game's clock moves on between attempts: each attempt reads it anew.
  int64_t gameNow = 1772442000;
  // Every read moves the clock on by a day, so the first attempt sends 1772442000 + 86400 =
  // 1772528400 and the retry 1772614800. A further read on either attempt would shift these
  // numbers.
  HttpQuaroManager::Instance().TestClock = [&] { return gameNow += 86400; };
  std::shared_ptr<MergeRewardQuaroS2C> offer;
  RequestQuaroManager::Instance().MergeReward([&](std::shared_ptr<MergeRewardQuaroS2C> a) { offer = std::move(a); });
  ASSERT_TRUE(world.RunUntil([&] { return offer != nullptr; }));
  // Clearing the clock sets up the second half of the test, and also drops a function that refers
  // to the local gameNow.
  HttpQuaroManager::Instance().TestClock = nullptr;
  // Without this the next wait would end at once on the first offer.
  offer.reset();
  RequestQuaroManager::Instance().MergeReward([&](std::shared_ptr<MergeRewardQuaroS2C> a) { offer = std::move(a); });
  ASSERT_TRUE(world.RunUntil([&] { return offer != nullptr; }));
  EXPECT_EQ(offer->resData->amount, "0.20");

  const auto seen = server.Seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].Header(header::kTestTime), "1772528400");
  EXPECT_EQ(seen[1].Header(header::kTestTime), "1772614800");
  EXPECT_FALSE(seen[2].HasHeader(header::kTestTime));
}

TEST(WireBody, AKeyPerLogicalRequest_RepeatedOnItsAttempts_NoneOnTheReads) {
  NetWorld world(Wire::Curl);
  LoopbackServer server;
  // The first offer's first attempt fails and is tried again; then a second offer, then a read.
  server.Script(Target("/pop/award/show"), ScriptedAnswer{500, "{}"});
  server.Script(Target("/pop/award/show"), ScriptedAnswer{200, R"({"resCode":"SUC-ERR","resData":{"amount":"0.10"}})"});
  server.Script(Target("/pop/award/show"), ScriptedAnswer{200, R"({"resCode":"SUC-ERR","resData":{"amount":"0.20"}})"});
  server.Script(Target("/pop/cfg/tarList"), ScriptedAnswer{200, R"({"resCode":"SUC-ERR","resData":{"nowBal":"1.00"}})"});
  ASSERT_TRUE(HttpQuaroManager::Instance().SetBaseUrl(LoopbackBase(server)));
  // The first round uses up the 500 and the 0.10 answer, the second the 0.20 one. The offer is
  // declared inside the loop so that each round waits for its own.
  for (int i = 0; i < 2; ++i) {
    std::shared_ptr<MergeRewardQuaroS2C> offer;
    RequestQuaroManager::Instance().MergeReward([&](std::shared_ptr<MergeRewardQuaroS2C> a) { offer = std::move(a); });
    ASSERT_TRUE(world.RunUntil([&] { return offer != nullptr; }));
  }
  std::shared_ptr<GoldRewardQuaroS2C> tiers;
  RequestQuaroManager::Instance().GoldRewardInfo([&](std::shared_ptr<GoldRewardQuaroS2C> a) { tiers = std::move(a); });
  ASSERT_TRUE(world.RunUntil([&] { return tiers != nullptr; }));

  const auto seen = server.Seen();
  // Two attempts for the first offer, one for the second, one for the read. The indexes below
  // depend on this order.
  ASSERT_EQ(seen.size(), 4u);
  const std::string key = seen[0].Header(header::kIdempotencyKey);
  EXPECT_TRUE(protocol::idempotency::IsValidKey(key)) << key;
  // The quotes are part of the header's value, not something added when it is printed.
  EXPECT_EQ(key.front(), '"');
  EXPECT_EQ(seen[1].Header(header::kIdempotencyKey), key);  // the same request tried again
  EXPECT_TRUE(protocol::idempotency::IsValidKey(seen[2].Header(header::kIdempotencyKey)));
  EXPECT_NE(seen[2].Header(header::kIdempotencyKey), key);  // the next request
  EXPECT_FALSE(seen[3].HasHeader(header::kIdempotencyKey));  // a read changes nothing
}

TEST(WireBody, AccountDetailsReachTheServer_ButNoLogLineEverShowsThem) {
  // Development lines quote requests and answers, so they have to be on for this check to cover
  // them. The inner block ends the world and the capture before the mode goes off again.
  runtime::Log::SetDevMode(true);
  {
    NetWorld world(Wire::Curl);
    LoopbackServer server;
    // A failed attempt, then a failure with a message that quotes the exchange: both log, in the
    // error and development logs.
    server.Script(Target("/pop/target/obj/trans"), ScriptedAnswer{500, "{}"});
    server.Script(Target("/pop/target/obj/trans"),
                  ScriptedAnswer{200, R"({"resCode":"SERVER-ERR","resMsg":"payout store down","resData":"1",)"
                                      R"("echo":{"userName":"Ana Lima","cellPhoneNumber":"5551234"}})"});
    ASSERT_TRUE(HttpQuaroManager::Instance().SetBaseUrl(LoopbackBase(server)));
    world.record().Level = 12;
    world.record().GameLevel = 30;
    world.record().UserQuaroInfo = UserQuaroInfo{"Ana Lima", "5551234", "ana_l@example.com", "bank 42 branch 7", 1};
    runtime::Log::Capture capture;
    // A flag of its own, because the callback may also be handed a null answer, which the wait
    // could not tell from none.
    bool answered = false;
    std::shared_ptr<GoldGetQuaroS2C> answer;
    RequestQuaroManager::Instance().GoldQuaroGet([&](std::shared_ptr<GoldGetQuaroS2C> a) {
      answered = true;
      answer = std::move(a);
    });
    ASSERT_TRUE(world.RunUntil([&] { return answered; }));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->resData, "1");

    const auto seen = server.Seen();
    ASSERT_EQ(seen.size(), 2u);
    // The retry's body is checked: the details must arrive in full there, as hiding them is meant
    // for the logs and not for the request.
    EXPECT_EQ(Parse(seen[1].body)["userName"], "Ana Lima");
    EXPECT_EQ(Parse(seen[1].body)["userEmail"], "ana_l@example.com") << "underscores in values stay";
    EXPECT_EQ(Parse(seen[1].body)["extInfo"], "bank 42 branch 7");

    std::size_t devLines = 0;
    bool diagnosticSeen = false;
    for (const auto& line : capture.Lines()) {
      // "bank 42" is just the start of the extInfo value, so a line that shows part of it is
      // caught too. The name and phone number also come back in the answer's echo.
      for (const char* secret : {"Ana Lima", "5551234", "ana_l@example.com", "bank 42"})
        EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
      if (line.level == runtime::LogLevel::Dev) ++devLines;
      // The error line with " Back:" quotes both the request and the answer, which makes it the
      // likeliest place for a leak. The flag makes sure that such a line was really written.
      if (line.level == runtime::LogLevel::Error && line.text.find(" Back:") != std::string::npos) {
        diagnosticSeen = true;
        EXPECT_NE(line.text.find(R"("userName":"***")"), std::string::npos) << line.text;
        // The record's Level, 12, stays readable: redaction covers the personal keys and leaves
        // the rest for diagnosis.
        EXPECT_NE(line.text.find(R"("req-val":12)"), std::string::npos) << line.text;
      }
    }
    EXPECT_TRUE(diagnosticSeen);
    // Two attempts with a request and a result line each make 4, and the 500 adds 1. The second
    // attempt's SERVER-ERR is an answer, so it adds no sixth.
    EXPECT_EQ(devLines, 5u) << "request and result lines of both attempts, and the failed attempt";
  }
  runtime::Log::SetDevMode(false);
}
