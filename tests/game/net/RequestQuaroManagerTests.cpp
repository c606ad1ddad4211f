// The eleven operations over a scripted transport: bodies, paths, what each applies to the record
// and when each calls back.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "game/base/RoutineHost.h"
#include "game/net/HttpQuaroManager.h"
#include "game/net/RequestQuaroManager.h"
#include "game/net/ServerCall.h"
#include "game/profile/UserQuaroManager.h"
#include "game/records/ConfigQuaroS2CDataJson.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/services/HttpClient.h"
#include "runtime/services/HttpSystem.h"
#include "tests/game/net/NetWorld.h"
#include "tests/support/ProfileAccess.h"

using nettest::NetWorld;
using nettest::Wire;
using runtime::ScriptedHttpTransport;
using runtime::json::Json;

namespace {

// The game's own base URL: the local server's.
const std::string kBase = std::string(HttpQuaroManager::kDefaultServer) + std::string(protocol::kBasePath);

// Must come before the operation is called. A path left without an answer makes the request fail,
// which is how the no-answer cases below are made.
void Answer(NetWorld& world, const std::string& path, const std::string& body) {
  world.script().AnswerUrl(path, ScriptedHttpTransport::Ok(body));
}

// Runs until every exchange has been answered (the unanswered ones fail three times).
void Settle(NetWorld& world) {
  // Two frames first, so that calls waiting on a frame can reach the client before HasPending is
  // asked; two more afterwards let finished exchanges reach their callbacks and routines.
  world.RunFrames(2);
  // A failed ASSERT here leaves only this helper; the calling test goes on to its own checks. The
  // five seconds are real time and have to cover the retries of unanswered requests.
  ASSERT_TRUE(world.RunUntil([] { return !runtime::GameHttpClient().HasPending(); }, 5));
  world.RunFrames(2);
}

// The index counts attempts in the order they were sent, retries included, and at() throws for one
// that was never sent. A body that is not JSON fails the test, but a value is still returned.
Json Body(NetWorld& world, std::size_t index) {
  Json parsed;
  EXPECT_TRUE(runtime::json::ParseText(world.script().Requests().at(index).body, parsed));
  return parsed;
}

}  // namespace

// Runs each operation alone against an answer that has a success code and no payload. An answered
// exchange is not repeated, so exactly one request is expected; with nothing scripted the same
// call would be sent three times.
TEST(RequestQuaroManager, EachOperationPostsToItsPathOnce) {
  struct Case {
    const char* path;
    std::function<void()> call;
  };
  auto& rq = RequestQuaroManager::Instance();
  const Case cases[] = {
      {"/pop/base/logon", [&] { rq.UserRegister(nullptr); }},
      {"/pop/app/initData", [&] { rq.UserClear(nullptr); }},
      {"/pop/app/cfg/v1", [&] { rq.UserConfig(nullptr); }},
      {"/pop/cfg/tarList", [&] { rq.GoldRewardInfo(nullptr); }},
      {"/pop/target/obj/trans", [&] { rq.GoldQuaroGet(nullptr); }},
      {"/pop/rdm/draw", [&] { rq.LuckyQuaroDraw(nullptr); }},
      {"/pop/award/show", [&] { rq.MergeReward(nullptr); }},
      {"/pop/award/draw", [&] { rq.MergeRewardGet(MergeClaimKind::Plain, nullptr); }},
      {"/pop/award/action", [&] { rq.MergeRewardGet1(nullptr); }},
      {"/pop/newer/draw", [&] { rq.NewPeopleRewardQuaroGet(nullptr); }},
      {"/pop/sp/action", [&] { rq.UploadCar2048(nullptr); }},
  };
  for (const Case& c : cases) {
    // A new world per case starts with an empty request list, so request 0 belongs to this
    // operation. It also starts UserConfig with no cached configuration, which would otherwise be
    // used without a request.
    NetWorld world(Wire::Scripted);
    Answer(world, c.path, R"({"resCode":"SUC-ERR"})");
    runtime::Log::Capture capture;
    c.call();
    Settle(world);
    ASSERT_EQ(world.script().Requests().size(), 1u) << c.path;
    const auto& request = world.script().Requests()[0];
    EXPECT_EQ(request.url, std::string(kBase) + c.path);
    EXPECT_EQ(request.method, "POST");
    EXPECT_DOUBLE_EQ(request.timeoutSeconds, 10.0);
  }
}

namespace {
// A routine that awaits one exchange, as game code does.
runtime::Routine AwaitOffer(std::shared_ptr<std::shared_ptr<MergeRewardQuaroS2C>> heard, std::shared_ptr<int> frame) {
  *heard = co_await ServerCall(ServerOperations::kMergeReward);
  *frame = static_cast<int>(runtime::Time::frameCount());
}
}  // namespace

// The routine gets its own copies of two shared pointers, so the test can read what it wrote
// however long it runs. The frame stays -1 until the co_await returns, which tells "not resumed
// yet" from a real frame number.
TEST(ServerCall, AwaitedInARoutine_ResumesWithTheDecodedAnswer_OnALaterFrame) {
  NetWorld world(Wire::Scripted);
  Answer(world, "/pop/award/show", R"({"resCode":"SUC-ERR","resData":{"amount":"0.25"}})");
  auto heard = std::make_shared<std::shared_ptr<MergeRewardQuaroS2C>>();
  auto frame = std::make_shared<int>(-1);
  // Read before Start, so a later count above it proves that at least one frame passed before the
  // answer was delivered.
  const int started = static_cast<int>(runtime::Time::frameCount());
  // Needs the host component that NetWorld registers, so the world has to exist first.
  ASSERT_TRUE(RoutineHost::Start(AwaitOffer(heard, frame)));
  EXPECT_EQ(*frame, -1) << "never answered within the call";
  Settle(world);
  ASSERT_TRUE(*heard);
  EXPECT_EQ((*heard)->resData->amount, "0.25");
  EXPECT_GT(*frame, started);
  ASSERT_EQ(world.script().Requests().size(), 1u);
  EXPECT_EQ(world.script().Requests()[0].url, std::string(kBase) + "/pop/award/show");
}

// Counts parses and callbacks for each operation on a full success answer. The payloads are needed
// because several operations stay silent on a success without one, and their callback count would
// then be 0.
TEST(ServerCall, EachOperationsAnswer_IsParsedOnce_OnItsWayToItsCallback) {
  struct Case {
    const char* path;
    std::function<void(int&)> call;  // counts the callback
  };
  auto& rq = RequestQuaroManager::Instance();
  // Success answers with every payload each operation reads.
  const std::map<std::string, std::string> answers = {
      {"/pop/base/logon", R"({"resCode":"SUC-ERR","resData":{"userUuid":"0f8e3c1a-7b2d-4e6f-9a1b-2c3d4e5f6a7b"}})"},
      {"/pop/app/initData", R"({"resCode":"SUC-ERR","resData":"0"})"},
      {"/pop/app/cfg/v1", R"({"resCode":"SUC-ERR","B1":9})"},
      {"/pop/cfg/tarList", R"({"resCode":"SUC-ERR","resData":{"nowBal":"1.5","spAllAct":2,"nowDays":3}})"},
      {"/pop/target/obj/trans", R"({"resCode":"SUC-ERR","resData":"0"})"},
      {"/pop/rdm/draw", R"({"resCode":"SUC-ERR","resData":{"amount":"0.1","balance":"1.6","rdmCount":1}})"},
      {"/pop/award/show", R"({"resCode":"SUC-ERR","resData":{"amount":"0.2"}})"},
      {"/pop/award/draw", R"({"resCode":"SUC-ERR","resData":{"amount":"0.2","balance":"1.8"}})"},
      {"/pop/award/action", R"({"resCode":"SUC-ERR","resData":{"amount":"0.2","balance":"2.0"}})"},
      {"/pop/newer/draw", R"({"resCode":"SUC-ERR","resData":{"amount":"1.5","balance":"3.5"}})"},
      {"/pop/sp/action", R"({"resCode":"SUC-ERR","resData":{"allSpActs":4,"todSpActs":1}})"},
  };
  // The callbacks ignore what they are given and only count, so this test does not tell whether an
  // answer was accepted.
  const Case cases[] = {
      {"/pop/base/logon", [&](int& n) { rq.UserRegister([&n](bool) { ++n; }); }},
      {"/pop/app/initData", [&](int& n) { rq.UserClear([&n](bool) { ++n; }); }},
      {"/pop/app/cfg/v1", [&](int& n) { rq.UserConfig([&n](bool) { ++n; }); }},
      {"/pop/cfg/tarList", [&](int& n) { rq.GoldRewardInfo([&n](auto) { ++n; }); }},
      {"/pop/target/obj/trans", [&](int& n) { rq.GoldQuaroGet([&n](auto) { ++n; }); }},
      {"/pop/rdm/draw", [&](int& n) { rq.LuckyQuaroDraw([&n](auto) { ++n; }); }},
      {"/pop/award/show", [&](int& n) { rq.MergeReward([&n](auto) { ++n; }); }},
      {"/pop/award/draw", [&](int& n) { rq.MergeRewardGet(MergeClaimKind::Plain, [&n](auto) { ++n; }); }},
      {"/pop/award/action", [&](int& n) { rq.MergeRewardGet1([&n](auto) { ++n; }); }},
      {"/pop/newer/draw", [&](int& n) { rq.NewPeopleRewardQuaroGet([&n](auto) { ++n; }); }},
      {"/pop/sp/action", [&](int& n) { rq.UploadCar2048([&n](auto) { ++n; }); }},
  };
  for (const Case& c : cases) {
    NetWorld world(Wire::Scripted);
    runtime::Log::Capture capture;
    Answer(world, c.path, answers.at(c.path));
    // The count may already be above zero from earlier cases, so only the difference matters: 7
    // before and 8 after gives 1.
    const std::size_t before = ServerAnswer::ParseCount();
    int calls = 0;
    c.call(calls);
    Settle(world);
    EXPECT_EQ(calls, 1) << c.path;
    EXPECT_EQ(ServerAnswer::ParseCount() - before, 1u) << c.path;
  }
}

// Nothing is scripted, since only the sent bodies matter. The record's values differ from each
// other, so a body that took the wrong field would show: Level is 12 and GameLevel 30, and req-val
// must be 12.
TEST(RequestQuaroManager, Bodies_CarryTheRecordsValues) {
  NetWorld world(Wire::Scripted);
  runtime::Log::Capture capture;
  auto& record = world.record();
  record.UUId = "u-9";
  record.Level = 12;
  record.GameLevel = 30;  // the board level is not what a withdrawal tier asks for
  record.LuckyDrawCount = 4;
  record.UserQuaroInfo = UserQuaroInfo{"Ana Lima", "5551234", "", "", 1};
  RequestQuaroManager::Instance().Links.GetVersionCode = [] { return std::string("7"); };
  auto& rq = RequestQuaroManager::Instance();
  rq.GoldQuaroGet(nullptr);
  rq.LuckyQuaroDraw(nullptr);
  rq.MergeRewardGet(MergeClaimKind::AfterVideo, nullptr);
  rq.MergeRewardGet1(nullptr);
  rq.UploadCar2048(nullptr);
  Settle(world);
  const auto& requests = world.script().Requests();
  // Three attempts each (nothing answers); the first of each is enough.
  ASSERT_EQ(requests.size(), 15u);
  // The five first attempts go out before any retry, so bodies 0 to 4 follow the order of the
  // calls above and 5 to 14 are repeats. getChannel is the last field of the account details, here
  // 1.
  EXPECT_EQ(Body(world, 0), Json::parse(R"({"prd-code":"7","app-uuid":"u-9","req-val":12,"getChannel":1,)"
                                        R"("userName":"Ana Lima","userEmail":null,"cellPhoneNumber":"5551234",)"
                                        R"("extInfo":null})"));
  EXPECT_EQ(Body(world, 1), Json::parse(R"({"prd-code":"7","app-uuid":"u-9","rdmCount":4})"));
  // AfterVideo goes out as act-type 1; MergeRewardGet1, checked next, sends no act-type at all.
  EXPECT_EQ(Body(world, 2), Json::parse(R"({"prd-code":"7","app-uuid":"u-9","act-type":1})"));
  EXPECT_EQ(Body(world, 3), Json::parse(R"({"prd-code":"7","app-uuid":"u-9"})"));
  EXPECT_EQ(Body(world, 4), Json::parse(R"({"prd-code":"7","app-uuid":"u-9"})"));
}

// No link, id or account details are set. The keys still go out, with null where there is no
// value, so the server sees the same set of keys as in a full request.
TEST(RequestQuaroManager, WithdrawalWithoutAccountDetails_SendsNulls) {
  NetWorld world(Wire::Scripted);
  runtime::Log::Capture capture;
  RequestQuaroManager::Instance().GoldQuaroGet(nullptr);
  Settle(world);
  // With Level left alone req-val is 1, not null, and getChannel falls to 0. The null prd-code
  // also relies on a new world not keeping the GetVersionCode link of an earlier test.
  EXPECT_EQ(Body(world, 0), Json::parse(R"({"prd-code":null,"app-uuid":null,"req-val":1,"getChannel":0,)"
                                        R"("userName":null,"userEmail":null,"cellPhoneNumber":null,"extInfo":null})"));
}

// An id replaces the record's UUId only when the code is the success code and userUuid is a text
// in uuid form; otherwise the callback hears false and the device id stays. The callback runs once
// in each case, even with no answer, so a caller waiting on it can go on.
TEST(RequestQuaroManager, UserRegister_TakesTheServersIdOnlyFromAUsableSuccess) {
  struct Case {
    const char* body;  // nullptr: no answer at all
    bool ok;
  };
  // The badly formed ids break different rules. The one starting with dots is 36 characters long,
  // like a real uuid, so a length check alone would let it in. The others are one character too
  // long, use underscores for hyphens, or end in g, which is not a hex digit.
  const Case cases[] = {
      {R"({"resCode":"SUC-ERR","resData":{"userUuid":"0f8e3c1a-7b2d-4e6f-9a1b-2c3d4e5f6a7b"}})", true},
      {R"({"resCode":"UNKNOWN","resMsg":"no","resData":{"userUuid":"0f8e3c1a-7b2d-4e6f-9a1b-2c3d4e5f6a7b"}})", false},
      {R"({"resData":{"userUuid":"0f8e3c1a-7b2d-4e6f-9a1b-2c3d4e5f6a7b"}})", false},
      {R"({"resCode":"SUC-ERR"})", false},
      {R"({"resCode":"SUC-ERR","resData":{"userUuid":""}})", false},
      {R"({"resCode":"SUC-ERR","resData":{"userUuid":12}})", false},
      {R"({"resCode":"SUC-ERR","resData":"0f8e3c1a-7b2d-4e6f-9a1b-2c3d4e5f6a7b"})", false},
      // Only a uuid is kept as the player's credential.
      {R"({"resCode":"SUC-ERR","resData":{"userUuid":"../../0f8e3c1a-7b2d-4e6f-9a1b-2c3d4e"}})", false},
      {R"({"resCode":"SUC-ERR","resData":{"userUuid":"0f8e3c1a-7b2d-4e6f-9a1b-2c3d4e5f6a7b0"}})", false},
      {R"({"resCode":"SUC-ERR","resData":{"userUuid":"0f8e3c1a_7b2d_4e6f_9a1b_2c3d4e5f6a7b"}})", false},
      {R"({"resCode":"SUC-ERR","resData":{"userUuid":"0f8e3c1a-7b2d-4e6f-9a1b-2c3d4e5f6a7g"}})", false},
      {"SUC-ERR 0f8e3c1a-7b2d-4e6f-9a1b-2c3d4e5f6a7b", false},
      {"", false},
      {nullptr, false},
  };
  for (const Case& c : cases) {
    NetWorld world(Wire::Scripted);
    runtime::Log::Capture capture;
    world.record().UUId = "device-id";
    // A null body registers no answer, so the request fails on each attempt.
    if (c.body) Answer(world, "/pop/base/logon", c.body);
    int calls = 0;
    // Starts as the opposite of what is expected, so a callback that never comes cannot pass for a
    // correct result.
    bool result = !c.ok;
    RequestQuaroManager::Instance().UserRegister([&](bool ok) {
      ++calls;
      result = ok;
    });
    Settle(world);
    EXPECT_EQ(calls, 1) << (c.body ? c.body : "no answer");
    EXPECT_EQ(result, c.ok) << (c.body ? c.body : "no answer");
    EXPECT_EQ(world.record().UUId, c.ok ? "0f8e3c1a-7b2d-4e6f-9a1b-2c3d4e5f6a7b" : "device-id") << (c.body ? c.body : "no answer");
  }
}

// The code alone decides: a success without resData still counts as cleared. A JSON array has no
// code to read and gives false, as does no answer.
TEST(RequestQuaroManager, UserClear_TrueOnlyOnSuccess) {
  struct Case {
    const char* body;
    bool ok;
  };
  const Case cases[] = {{R"({"resCode":"SUC-ERR","resData":"0"})", true},
                        {R"({"resCode":"SUC-ERR"})", true},
                        {R"({"resCode":"UNKNOWN-PLAYER","resMsg":"unknown player"})", false},
                        {"[]", false},
                        {nullptr, false}};
  for (const Case& c : cases) {
    NetWorld world(Wire::Scripted);
    runtime::Log::Capture capture;
    if (c.body) Answer(world, "/pop/app/initData", c.body);
    // Left empty until the callback runs. An empty optional equals neither true nor false, so a
    // missing callback fails the comparison below.
    std::optional<bool> result;
    RequestQuaroManager::Instance().UserClear([&](bool ok) { result = ok; });
    Settle(world);
    EXPECT_EQ(result, c.ok) << (c.body ? c.body : "no answer");
  }
}

// The response code does not matter here: a JSON object within bounds is stored even when it says
// UNKNOWN-PLAYER. Fields are read one by one, and one that is missing or of the wrong type takes
// its default, so LBCoin sent as the text 300 becomes 200.
TEST(RequestQuaroManager, UserConfig_StoresAnyAnswer_WithDefaultsForWhatItLacks) {
  NetWorld world(Wire::Scripted);
  runtime::Log::Capture capture;
  // Set before the call, because the first coins are given while the answer is being stored:
  // CoinInitCount 77 becomes Coin 77.
  UserQuaroManager::Instance().IsFirstGame = true;
  Answer(world, "/pop/app/cfg/v1",
         R"({"resCode":"UNKNOWN-PLAYER","resMsg":"unknown player","CoinInitCount":77,"LBCoin":"300","EDTimes":3})");
  std::optional<bool> result;
  RequestQuaroManager::Instance().UserConfig([&](bool ok) { result = ok; });
  Settle(world);
  EXPECT_EQ(result, true);
  ASSERT_TRUE(world.record().ConfigQuaroS2CData);
  const ConfigQuaroS2CData& config = *world.record().ConfigQuaroS2CData;
  EXPECT_EQ(config.CoinInitCount, 77);
  EXPECT_EQ(config.LBCoin, 200) << "a number written as text keeps the default";
  EXPECT_EQ(config.EDTimes, 3);
  EXPECT_EQ(config.AdData, ConfigQuaroS2CData{}.AdData);
  // Init ran on the stored copy: first coins, today's gifts, the look-up lists.
  EXPECT_EQ(world.record().Coin, 77);
  // Comes from EDTimes, which the answer set to 3.
  EXPECT_EQ(world.record().GetCoinRemainTimes, 3);
  // The answer carried nothing for either list, so the four entries in each are built from the
  // defaults.
  EXPECT_EQ(config.LuckyDrawInfos().size(), 4u);
  EXPECT_EQ(config.AdShowConfigDic().size(), 4u);
}

// Follows one answer through the cache: the first call asks the server, the second is served
// within the call itself and stores the cached copy over whatever the record holds.
TEST(RequestQuaroManager, UserConfig_SecondCallInTheProcess_UsesTheFirstAnswerWithoutARequest) {
  NetWorld world(Wire::Scripted);
  Answer(world, "/pop/app/cfg/v1", R"({"resCode":"SUC-ERR","B1":9})");
  int calls = 0;
  // A false result adds 100, so the total shows both how often the callback ran and with what: 2
  // means two successes, 101 one of each.
  RequestQuaroManager::Instance().UserConfig([&](bool ok) { calls += ok ? 1 : 100; });
  Settle(world);
  ASSERT_EQ(calls, 1);
  // Changing the stored copy shows that the cache keeps its own: the second call must bring B1
  // back to 9.
  world.record().ConfigQuaroS2CData->B1 = 1;

  RequestQuaroManager::Instance().UserConfig([&](bool ok) { calls += ok ? 1 : 100; });
  // No frame runs between the call and this check.
  EXPECT_EQ(calls, 2) << "the cached answer is handed over at once";
  EXPECT_EQ(world.script().Requests().size(), 1u);
  EXPECT_EQ(world.record().ConfigQuaroS2CData->B1, 9);
  EXPECT_TRUE(ConfigCache::Has());
}

// One value out of bounds rejects the whole configuration, not just that field. The bodies that
// carry a B1 say 9 while the record holds 11, so a partly applied answer would be seen. Caching
// nothing matters because a cached answer would stop later calls from asking the server.
TEST(RequestQuaroManager, UserConfig_NoAnswer_NotJson_OrOutOfBounds_IsFalse_KeepsTheStoredOne_AndCachesNothing) {
  // The cast gives the list one element type; a bare nullptr next to string literals would not
  // deduce. The quoted text is valid JSON but not an object, so it is refused as well.
  for (const char* body : {static_cast<const char*>(nullptr), "<html>proxy error</html>", "\"text\"", "",
                           R"({"B1":9,"EDCoin":-100})", R"({"B1":9,"CoinInitCount":2000000000})",
                           R"({"B1":9,"LBShowInterval":-1})", R"({"B1":9,"Merge1":1000001})"}) {
    NetWorld world(Wire::Scripted);
    runtime::Log::Capture capture;
    ConfigQuaroS2CData stored;
    stored.B1 = 11;
    world.record().ConfigQuaroS2CData = stored;
    if (body) Answer(world, "/pop/app/cfg/v1", body);
    std::optional<bool> result;
    RequestQuaroManager::Instance().UserConfig([&](bool ok) { result = ok; });
    Settle(world);
    EXPECT_EQ(result, false) << (body ? body : "no answer");
    EXPECT_EQ(world.record().ConfigQuaroS2CData->B1, 11);
    EXPECT_FALSE(ConfigCache::Has());
  }
}

// Three outcomes are told apart. A field of the wrong JSON type is skipped and the rest applies:
// with nowBal sent as a number and spAllAct as text, only nowDays moves, from 3 to 4. A negative
// or oversized value, or a text that is no amount, drops the whole answer and the callback gets
// null. With resData missing or not an object there is no callback at all.
TEST(RequestQuaroManager, GoldRewardInfo_MirrorsWhatTheAnswerCarries_WhateverItsCode) {
  struct Case {
    const char* body;
    // True when the callback ran, whether with an answer or with null.
    bool calledBack;
    // In whole money units; the record holds cents, so 12.5 is compared as 1250.
    float gold;
    int cars;
    int days;
  };
  // The record starts at gold 1, 2 cars, 3 login days.
  const Case cases[] = {
      {R"({"resCode":"SUC-ERR","resData":{"nowBal":"12.5","spAllAct":7,"nowDays":4,"comList":[]}})", true, 12.5f, 7, 4},
      {R"({"resCode":"UNKNOWN","resMsg":"x","resData":{"nowBal":"12.5","spAllAct":7,"nowDays":4}})", true, 12.5f, 7, 4},
      {R"({"resCode":"SUC-ERR","resData":{"nowBal":12.5,"spAllAct":"7","nowDays":4}})", true, 1.0f, 2, 4},
      // An amount the game cannot hold makes the whole answer no answer (the caller hears of none).
      {R"({"resCode":"SUC-ERR","resData":{"nowBal":"lots","nowDays":4.5}})", true, 1.0f, 2, 3},
      {R"({"resCode":"SUC-ERR","resData":{"nowBal":"100000000000000000000000.00","spAllAct":7}})", true, 1.0f, 2, 3},
      {R"({"resCode":"SUC-ERR","resData":{"nowBal":"1e23","spAllAct":7}})", true, 1.0f, 2, 3},
      {R"({"resCode":"SUC-ERR","resData":{"nowBal":"-5.00","spAllAct":7}})", true, 1.0f, 2, 3},
      {R"({"resCode":"SUC-ERR","resData":{"nowBal":"12.5","spAllAct":-7}})", true, 1.0f, 2, 3},
      {R"({"resCode":"SUC-ERR","resData":{"nowBal":"12.5","comList":[{"target":"5","s1Bal":"nan"}]}})", true, 1.0f, 2, 3},
      {R"({"resCode":"SUC-ERR","resData":{"nowBal":"10000000.00","spAllAct":7}})", true, 10000000.0f, 7, 3},
      {R"({"resCode":"SUC-ERR","resData":{}})", true, 1.0f, 2, 3},
      {R"({"resCode":"SUC-ERR"})", false, 1.0f, 2, 3},
      {R"({"resCode":"SUC-ERR","resData":"12.5"})", false, 1.0f, 2, 3},
      {nullptr, true, 1.0f, 2, 3},  // told of no answer, with none
  };
  for (const Case& c : cases) {
    NetWorld world(Wire::Scripted);
    runtime::Log::Capture capture;
    world.record().Gold.cents = 100;
    world.record().Car2048Count = 2;
    // Login days live on the manager, not in the record.
    UserQuaroManager::Instance().LoginDays = 3;
    if (c.body) Answer(world, "/pop/cfg/tarList", c.body);
    int calls = 0;
    RequestQuaroManager::Instance().GoldRewardInfo([&](std::shared_ptr<GoldRewardQuaroS2C> answer) {
      ++calls;
      if (answer) EXPECT_TRUE(answer->resData);  // an answer it can use, or none
    });
    Settle(world);
    const char* name = c.body ? c.body : "no answer";
    EXPECT_EQ(calls, c.calledBack ? 1 : 0) << name;
    // One bad tier is enough to stop the update: a nan inside comList leaves the balance at 100
    // cents although nowBal itself was fine. The largest accepted amount here, 10000000, is below
    // 2^24, so the float holds it exactly.
    EXPECT_EQ(world.record().Gold.cents, CentsOf(c.gold)) << name;
    EXPECT_EQ(world.record().Car2048Count, c.cars) << name;
    EXPECT_EQ(UserQuaroManager::Instance().LoginDays, c.days) << name;
  }
}

// The two lists are read separately, and a tier may leave out fields: the second comList entry has
// no target and is still read. Amounts stay text in the answer, and S1Bal() turns the text into a
// number, so 1.50 is compared as 1.5.
TEST(RequestQuaroManager, GoldRewardInfo_ReadsTheWithdrawalTiers) {
  NetWorld world(Wire::Scripted);
  Answer(world, "/pop/cfg/tarList",
         R"({"resCode":"SUC-ERR","resData":{"nowBal":"0.3","comList":[{"idxVal":0,"target":"1.00","s1Bal":"1.50",)"
         R"("s2Day":2,"s3Lvl":3},{"idxVal":1,"s1Bal":"250"}],"spgList":[{"s2Act":5,"s1Bal":"0"}]}})");
  // Keeps the answer alive after the callback returns, since it is examined once the exchange is
  // over.
  std::shared_ptr<GoldRewardQuaroS2C> heard;
  RequestQuaroManager::Instance().GoldRewardInfo([&](std::shared_ptr<GoldRewardQuaroS2C> a) { heard = std::move(a); });
  Settle(world);
  ASSERT_TRUE(heard && heard->resData);
  const auto& data = *heard->resData;
  ASSERT_EQ(data.comList.size(), 2u);
  EXPECT_EQ(data.comList[0].target, "1.00");
  EXPECT_FLOAT_EQ(data.comList[0].S1Bal(), 1.5f);
  EXPECT_EQ(data.comList[0].s2Day, 2);
  EXPECT_EQ(data.comList[0].s3Lvl, 3);
  EXPECT_FLOAT_EQ(data.comList[1].S1Bal(), 250.0f);
  ASSERT_EQ(data.spgList.size(), 1u);
  EXPECT_EQ(data.spgList[0].s2Act, 5);
  EXPECT_FLOAT_EQ(data.spgList[0].S1Bal(), 0.0f);
}

// Answers are passed on as they came, refusals included, so a screen has to look at both the code
// and resData: one refusal here carries the same 0 as the success. A null pointer means that
// nothing was received.
TEST(RequestQuaroManager, GoldQuaroGet_AlwaysCallsBack_AndLeavesTheJudgementToTheScreens) {
  struct Case {
    const char* body;
    bool answer;
    // Has no value when resData is not text: a numeric 0 gives an answer without resData, which is
    // not the same as the text 0.
    std::optional<std::string> resData;
  };
  const Case cases[] = {
      {R"({"resCode":"SUC-ERR","resData":"0"})", true, "0"},
      {R"({"resCode":"WITHDRAW-REFUSED","resMsg":"later","resData":"0"})", true, "0"},
      {R"({"resCode":"WITHDRAW-REFUSED","resMsg":"low","resData":"1"})", true, "1"},
      {R"({"resCode":"SUC-ERR","resData":0})", true, std::nullopt},
      {nullptr, false, std::nullopt},
  };
  for (const Case& c : cases) {
    NetWorld world(Wire::Scripted);
    runtime::Log::Capture capture;
    world.record().Gold.cents = 500;
    if (c.body) Answer(world, "/pop/target/obj/trans", c.body);
    int calls = 0;
    std::shared_ptr<GoldGetQuaroS2C> heard;
    RequestQuaroManager::Instance().GoldQuaroGet([&](std::shared_ptr<GoldGetQuaroS2C> a) {
      ++calls;
      heard = std::move(a);
    });
    Settle(world);
    const char* name = c.body ? c.body : "no answer";
    EXPECT_EQ(calls, 1) << name;
    EXPECT_EQ(heard != nullptr, c.answer) << name;
    if (heard) EXPECT_EQ(heard->resData, c.resData) << name;
    EXPECT_EQ(world.record().Gold.cents, 500) << "the screens set the balance, not the request";
  }
}

// Puts the five reward operations through the same set of bodies. A refusal, or a payload of the
// wrong type, is silent for each of them. What decodes to no answer is reported as null, and only
// by the draw and the claim, which the player pressed for; the other three stay silent.
TEST(RequestQuaroManager, RewardOperations_CallBackOnlyOnAUsableSuccess_OrNoneWhenThePlayerPressedAndNothingCame) {
  auto& rq = RequestQuaroManager::Instance();
  struct Op {
    const char* path;
    // Differs by operation, since the offer from /pop/award/show needs an amount but no balance.
    const char* usable;  // a success payload the screen can show
    bool pressed;        // the player pressed for it: told of no answer too, with none
    // Each operation has its own answer type, so the wrapper reduces it to one bool, true for a
    // non-null answer. The wrappers copy the inner function because the reply arrives after this
    // call has returned.
    std::function<void(std::function<void(bool)>)> call;
  };
  const Op ops[] = {
      {"/pop/rdm/draw", R"({"amount":"0.5","balance":"3.5","rdmCount":2})", true,
       [&](std::function<void(bool)> heard) { rq.LuckyQuaroDraw([heard](auto a) { heard(a != nullptr); }); }},
      {"/pop/award/show", R"({"amount":"0.5"})", false,
       [&](std::function<void(bool)> heard) { rq.MergeReward([heard](auto a) { heard(a != nullptr); }); }},
      {"/pop/award/draw", R"({"amount":"0.5","balance":"3.5"})", true,
       [&](std::function<void(bool)> heard) {
         rq.MergeRewardGet(MergeClaimKind::Plain, [heard](auto a) { heard(a != nullptr); });
       }},
      {"/pop/award/action", R"({"amount":"0.5","balance":"3.5"})", false,
       [&](std::function<void(bool)> heard) { rq.MergeRewardGet1([heard](auto a) { heard(a != nullptr); }); }},
      {"/pop/newer/draw", R"({"amount":"0.5","balance":"3.5"})", false,
       [&](std::function<void(bool)> heard) { rq.NewPeopleRewardQuaroGet([heard](auto a) { heard(a != nullptr); }); }},
  };
  for (const Op& op : ops) {
    struct Case {
      std::string body;
      bool heard;
      bool none;  // it decodes to no answer at all (not JSON, empty, or an amount the game cannot hold)
    };
    // Unusable and undecodable are different things here. A numeric 0.5 is the wrong type, so
    // there is no callback even for a pressed operation. The text 0.505 would be 50.5 cents, which
    // whole cents cannot hold, so that answer counts as none and a pressed operation hears null.
    const Case cases[] = {
        {std::string(R"({"resCode":"SUC-ERR","resData":)") + op.usable + "}", true, false},
        {std::string(R"({"resCode":"RATE-LIMITED","resMsg":"slow down","resData":)") + op.usable + "}", false, false},
        {R"({"resCode":"SUC-ERR"})", false, false},
        {R"({"resCode":"SUC-ERR","resData":{"amount":0.5,"balance":3.5}})", false, false},
        {R"({"resCode":"SUC-ERR","resData":{"amount":"half","balance":"x"}})", false, true},
        {R"({"resCode":"SUC-ERR","resData":{"amount":"1e23","balance":"3.5"}})", false, true},
        {R"({"resCode":"SUC-ERR","resData":{"amount":"100000000000000000000000.00","balance":"3.5"}})", false, true},
        {R"({"resCode":"SUC-ERR","resData":{"amount":"inf","balance":"3.5"}})", false, true},
        {R"({"resCode":"SUC-ERR","resData":{"amount":"0.505","balance":"3.5"}})", false, true},
        {"not json", false, true},
        {"", false, true},
    };
    for (const Case& c : cases) {
      NetWorld world(Wire::Scripted);
      runtime::Log::Capture capture;
      Answer(world, op.path, c.body);
      int heard = 0, none = 0;
      // Both counters are ints, so the conditional yields the variable itself and the increment
      // lands on the chosen one.
      op.call([&](bool some) { ++(some ? heard : none); });
      Settle(world);
      EXPECT_EQ(heard, c.heard ? 1 : 0) << op.path << " " << c.body;
      // Groups as (pressed and none) ? 1 : 0, so an unpressed operation must report 0 even for a
      // body that decodes to nothing.
      EXPECT_EQ(none, op.pressed && c.none ? 1 : 0) << op.path << " " << c.body;
      EXPECT_EQ(world.record().Gold.cents, 0) << "rewards are credited by their screens";
    }
    // A separate world with nothing scripted: here the request itself fails, as opposed to an
    // answer that arrives and cannot be read.
    NetWorld world(Wire::Scripted);
    runtime::Log::Capture capture;
    int heard = 0, none = 0;
    op.call([&](bool some) { ++(some ? heard : none); });
    Settle(world);
    EXPECT_EQ(heard, 0) << op.path << " with no answer";
    EXPECT_EQ(none, op.pressed ? 1 : 0) << op.path << " with no answer";
  }
}

// The server's total replaces the local count and is not added to it: 2 becomes 9, not 11. Without
// both a success code and a numeric allSpActs, neither the count nor the screen is touched.
TEST(RequestQuaroManager, UploadCar2048_OnSuccessTakesTheServersCount_AndRefreshesTheScreen) {
  struct Case {
    const char* body;
    int cars;
    int refreshes;
  };
  const Case cases[] = {
      {R"({"resCode":"SUC-ERR","resData":{"allSpActs":9,"todSpActs":1}})", 9, 1},
      {R"({"resCode":"RATE-LIMITED","resMsg":"x","resData":{"allSpActs":9}})", 2, 0},
      {R"({"resCode":"SUC-ERR","resData":{"allSpActs":"9"}})", 2, 0},
      {R"({"resCode":"SUC-ERR","resData":{"todSpActs":1}})", 2, 0},
      {nullptr, 2, 0},
  };
  for (const Case& c : cases) {
    NetWorld world(Wire::Scripted);
    runtime::Log::Capture capture;
    world.record().Car2048Count = 2;
    int refreshes = 0;
    RequestQuaroManager::Instance().Links.RefreshCar2048 = [&] { ++refreshes; };
    if (c.body) Answer(world, "/pop/sp/action", c.body);
    // With a null callback, the refresh link and the record are what show the outcome.
    RequestQuaroManager::Instance().UploadCar2048(nullptr);
    Settle(world);
    const char* name = c.body ? c.body : "no answer";
    EXPECT_EQ(world.record().Car2048Count, c.cars) << name;
    EXPECT_EQ(refreshes, c.refreshes) << name;
  }
}

// The stored configuration and the SetCommonConfig link must be in place before Init, which uses
// both during the call. The cash status is a request, so its results are checked only after
// Settle.
TEST(RequestQuaroManager, Init_RefreshesTheCashStatus_AndHandsTheConfigurationToTheNativeSdk) {
  NetWorld world(Wire::Scripted);
  ConfigQuaroS2CData config;
  config.Merge2 = 8;
  config.KS = "k_s";
  world.record().ConfigQuaroS2CData = config;
  Answer(world, "/pop/cfg/tarList", R"({"resCode":"SUC-ERR","resData":{"nowBal":"2.25","spAllAct":1,"nowDays":2}})");
  std::string handed;
  RequestQuaroManager::Instance().Links.SetCommonConfig = [&](const std::string& json) { handed = json; };
  RequestQuaroManager::Instance().Init();
  Json parsed;
  // Checked before any frame has run. If the link had not been called, there would be no JSON to
  // parse and the test would stop here.
  ASSERT_TRUE(runtime::json::ParseText(handed, parsed));
  EXPECT_EQ(parsed.size(), 15u);
  EXPECT_EQ(parsed["Merge2"], 8);
  EXPECT_EQ(parsed["KS"], "k_s") << "plain keys and values: no hyphens here";
  // Not set by this test, so it shows that defaults are handed over too, not just changed fields.
  EXPECT_EQ(parsed["AdData"], "0-20_5_5|21-60_5_4|61-150_4_3|151-*_3_3");
  Settle(world);
  // The text 2.25 becomes 225 cents.
  EXPECT_EQ(world.record().Gold.cents, 225);
  EXPECT_EQ(UserQuaroManager::Instance().LoginDays, 2);
}
