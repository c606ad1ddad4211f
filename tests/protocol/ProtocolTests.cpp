// The game (game/net) and the server (server/) against their wire contract (protocol/): the
// request keys each side writes and reads, the answer keys each side writes and reads, the
// envelope and the result codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/net/RequestQuaroManager.h"
#include "game/net/S2CRecordsJson.h"
#include "game/net/ServerOperations.h"
#include "game/profile/UserQuaroManager.h"
#include "game/records/ConfigQuaroS2CDataJson.h"
#include "protocol/Protocol.h"
#include "runtime/core/Application.h"
#include "server/Wire.h"
#include "tests/support/ProfileAccess.h"
#include "game/shell/GameContext.h"

namespace {

using runtime::json::Json;
using Keys = std::vector<std::string>;

// Copies one of the contract's key arrays into owned strings; the array's length is deduced, so a
// key added to the contract needs no change here.
template <std::size_t N>
Keys List(const std::string_view (&keys)[N]) {
  return Keys(std::begin(keys), std::end(keys));
}

// In the object's order.
Keys KeysOf(const Json& object) {
  Keys keys;
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

// The order of an answer's keys is nobody's business (the server's JSON writer sorts them).
Keys Sorted(Keys keys) {
  std::sort(keys.begin(), keys.end());
  return keys;
}

Json Parse(const std::string& text) {
  // A function that returns a value cannot use a fatal assertion, so a parse failure is recorded
  // with the text and the caller carries on with whatever parsed holds.
  Json parsed;
  EXPECT_TRUE(runtime::json::ParseText(text, parsed)) << text;
  return parsed;
}

// The keys the game's answer record reads (its JSON layout, in order).
template <class Record>
Keys GameKeys() {
  // Writes a default-made record and takes the keys from the text, so the list follows the
  // record's own layout. It relies on fields being written even when they hold their default
  // values.
  return KeysOf(Parse(runtime::ToJsonText(Record{})));
}

// A player with everything a body can carry.
struct FullRecord {
  // Gives each field a value that can be recognised later: "42" from the version hook comes back
  // as prdCode, "BR" as country, "u-1" as appUuid. A test needs this object alive while it builds
  // bodies, since the context it holds is the one the managers belong to.
  FullRecord() {
    auto& users = UserQuaroManager::Instance();
    ProfileTestAccess::Slot() = std::make_unique<UserData>();
    ProfileTestAccess::Slot()->UUId = "u-1";
    ProfileTestAccess::Slot()->UserQuaroInfo = UserQuaroInfo{"Ana", "5551234", "ana@example.com", "bank 7", 1};
    users.Area = "BR";
    RequestQuaroManager::Instance().Links.GetVersionCode = [] { return std::string("42"); };
  }
  GameContext context{GameContext::NullBackEnds()};  // made before the body above runs
};

}  // namespace

// Checks the bodies twice: each one alone against the contract and the server's reader, then all
// of them merged into one. The merged body shows that no contract key is left unsent and that the
// values arrive in the right server fields.
TEST(Protocol, EveryBodyTheGameSends_UsesTheContractsRequestKeys_AndTheServerReadsThemAll) {
  FullRecord player;
  const Keys request = List(protocol::key::kRequest);
  const std::function<std::string()> bodies[] = {&ServerBody::Plain,     &ServerBody::Clear,
                                                 &ServerBody::Config,    &ServerBody::Withdraw,
                                                 &ServerBody::LuckyDraw, [] { return ServerBody::MergeClaim(0); }};
  // Collects the union of the keys. When several bodies carry the same key, the last one's value
  // stays.
  Json everything = Json::object();
  for (const auto& body : bodies) {
    const std::string text = body();
    const Json sent = Parse(text);
    const Keys keys = KeysOf(sent);
    // Fatal, because the next two checks index the first two keys.
    ASSERT_GE(keys.size(), 2u) << text;
    // Position matters here, not just presence: the product code comes first and the player's id
    // second in each body, so these keys are compared unsorted.
    EXPECT_EQ(keys[0], protocol::key::kPrdCode) << text;
    EXPECT_EQ(keys[1], protocol::key::kAppUuid) << text;
    for (const auto& key : keys) {
      // With each key known to be in the contract, an equal count after the loop is enough to
      // prove that the two sets match.
      EXPECT_NE(std::find(request.begin(), request.end(), key), request.end()) << key << " in " << text;
      everything[key] = sent[key];
    }
    // The server reads each body the game sends.
    const server::wire::BodyParse parsed = server::wire::ParseRequestBody(text);
    EXPECT_TRUE(parsed.body) << text << ": " << parsed.error;
  }
  // Together the bodies carry every request key of the contract, and the server reads each one.
  EXPECT_EQ(everything.size(), request.size());
  // The union goes back to text and through the same parser as a real body, so the values below
  // have passed both the game's writer and the server's reader.
  const server::wire::BodyParse all = server::wire::ParseRequestBody(runtime::json::DumpText(everything));
  ASSERT_TRUE(all.body) << all.error;
  const server::wire::RequestBody& b = *all.body;
  EXPECT_EQ(b.prdCode, "42");
  EXPECT_EQ(b.appUuid, "u-1");
  EXPECT_EQ(b.country, "BR");
  EXPECT_EQ(b.reqVal, 1);
  EXPECT_EQ(b.getChannel, 1);
  EXPECT_EQ(b.userName, "Ana");
  EXPECT_EQ(b.userEmail, "ana@example.com");
  EXPECT_EQ(b.cellPhoneNumber, "5551234");
  EXPECT_EQ(b.extInfo, "bank 7");
  EXPECT_EQ(b.rdmCount, 0);
  EXPECT_EQ(b.actType, 0);
}

// Each row puts one answer text from the server beside the keys the game's record reads and the
// contract's list. Both sides are compared with the contract and not with each other, so a failure
// names the side that strayed.
TEST(Protocol, EveryAnswer_TheServerWritesTheContractsKeys_AndTheGameReadsTheSame) {
  namespace wire = server::wire;
  // A success envelope with an empty message and time 1, shared by the answers in this test.
  const wire::S2CBase ok{std::string(protocol::code::kSuccess), "", 1};
  struct Case {
    const char* name;
    std::string serverText;
    Keys gameKeys;  // what the game's answer record reads under resData
    Keys contract;
  };
  wire::GoldRewardS2CData status;
  // One default tier in each list, since an empty list would leave no element whose keys could be
  // checked at the end.
  status.comList.push_back({});
  status.spgList.push_back({});
  // The two credit rows share one server record and one contract list but are read by two
  // different game records, so both of those must keep the same keys.
  const Case cases[] = {
      {"register", wire::WriteAnswer(ok, wire::RegisterS2CData{}), GameKeys<RegisterS2CData>(),
       List(protocol::key::kRegister)},
      {"tier status", wire::WriteAnswer(ok, status), GameKeys<GoldRewardS2CData>(), List(protocol::key::kTierStatus)},
      {"lucky draw", wire::WriteAnswer(ok, wire::LuckyDrawQuaroS2CData{}), GameKeys<LuckyDrawQuaroS2CData>(),
       List(protocol::key::kLuckyDraw)},
      {"merge offer", wire::WriteAnswer(ok, wire::MergeRewardQuaroS2CData{}), GameKeys<MergeRewardQuaroS2CData>(),
       List(protocol::key::kMergeOffer)},
      {"credit", wire::WriteAnswer(ok, wire::MergeRewardGetQuaroS2CData{}), GameKeys<MergeRewardGetQuaroS2CData>(),
       List(protocol::key::kCredit)},
      {"new player credit", wire::WriteAnswer(ok, wire::MergeRewardGetQuaroS2CData{}),
       GameKeys<NewPeopleRewardGetS2CData>(), List(protocol::key::kCredit)},
      {"2048 car", wire::WriteAnswer(ok, wire::UploadQuaroS2CData{}), GameKeys<UploadQuaroS2CData>(),
       List(protocol::key::kCar2048)},
  };
  for (const Case& c : cases) {
    const Json answer = Parse(c.serverText);
    EXPECT_EQ(Sorted(KeysOf(answer)), Sorted({"resCode", "resMsg", "Time", "resData"})) << c.name;
    // Fatal, because the next check indexes resData.
    ASSERT_TRUE(answer.contains(protocol::key::kResData)) << c.name;
    EXPECT_EQ(Sorted(KeysOf(answer[protocol::key::kResData])), Sorted(c.contract)) << c.name << ": the server";
    EXPECT_EQ(Sorted(c.gameKeys), Sorted(c.contract)) << c.name << ": the game";
  }
  // The tiers inside the status.
  const Json tiers = Parse(wire::WriteAnswer(ok, status))[protocol::key::kResData];
  // Index 0 exists thanks to the tiers pushed into status above.
  EXPECT_EQ(Sorted(KeysOf(tiers["comList"][0])), Sorted(List(protocol::key::kComTier)));
  EXPECT_EQ(Sorted(KeysOf(tiers["spgList"][0])), Sorted(List(protocol::key::kSpgTier)));
  EXPECT_EQ(Sorted(GameKeys<ComList>()), Sorted(List(protocol::key::kComTier)));
  EXPECT_EQ(Sorted(GameKeys<SpgList>()), Sorted(List(protocol::key::kSpgTier)));
}

// The configuration differs from the other answers: its keys lie at the top level beside the
// envelope's, not under resData, so the expected list is the two joined.
TEST(Protocol, TheConfiguration_TheServersKeysBesideTheEnvelope_AreTheGamesRecord) {
  const server::wire::S2CBase ok{std::string(protocol::code::kSuccess), "", 1};
  Keys expected = List(protocol::key::kConfig);
  const Keys envelope = List(protocol::key::kEnvelope);
  expected.insert(expected.end(), envelope.begin(), envelope.end());
  EXPECT_EQ(Sorted(KeysOf(Parse(server::wire::WriteAnswer(ok, server::wire::ConfigQuaroS2CData{})))), Sorted(expected));
  // Unsorted on purpose: the game's record must list its keys in the contract's order too.
  EXPECT_EQ(GameKeys<ConfigQuaroS2CData>(), List(protocol::key::kConfig));
  // The game reads the server's defaults as its own.
  const auto read = runtime::FromJsonText<ConfigQuaroS2CData>(server::wire::WriteAnswer(ok, server::wire::ConfigQuaroS2CData{}));
  ASSERT_TRUE(read);
  // Comparing the JSON texts compares the written fields in one step, so a default that differs
  // between server and game shows up here.
  EXPECT_EQ(runtime::ToJsonText(*read), runtime::ToJsonText(ConfigQuaroS2CData{}));
}

// Sends each result code through the server's writer and the game's reader. IsSuccess must be true
// for the success code and false for the rest, so a new code in the contract is covered as soon as
// it joins kAll.
TEST(Protocol, TheEnvelopeAndItsCodes_SuccessIsExactlyTheContractsSuccess) {
  EXPECT_EQ(Sorted(GameKeys<S2CBase>()), Sorted(List(protocol::key::kEnvelope)));
  for (const std::string_view code : protocol::code::kAll) {
    const std::string text = server::wire::WriteAnswer(server::wire::S2CBase{std::string(code), "why", 5});
    const auto heard = runtime::FromJsonText<S2CBase>(text);
    // Fatal, because heard is dereferenced below.
    ASSERT_TRUE(heard) << text;
    EXPECT_EQ(heard->resCode, code);
    EXPECT_EQ(heard->Time, 5);
    EXPECT_EQ(heard->IsSuccess(), code == protocol::code::kSuccess) << code;
  }
}

TEST(Protocol, TheServerRoutesEveryOperationOfTheGamesTable) {
  // Listed by hand, so a new operation has to be added here as well; until then the count at the
  // end of the test fails.
  const std::string_view gamePaths[] = {
      ServerOperations::kUserRegister.Path(),   ServerOperations::kUserClear.Path(),
      ServerOperations::kUserConfig.Path(),     ServerOperations::kGoldRewardInfo.Path(),
      ServerOperations::kGoldQuaroGet.Path(),   ServerOperations::kLuckyQuaroDraw.Path(),
      ServerOperations::kMergeReward.Path(),    ServerOperations::kMergeRewardGet.Path(),
      ServerOperations::kMergeRewardGet1.Path(), ServerOperations::kNewPeopleReward.Path(),
      ServerOperations::kUploadCar2048.Path()};
  std::vector<protocol::Operation> seen;
  for (const std::string_view path : gamePaths) {
    const auto op = server::wire::OperationForPath(path);
    ASSERT_TRUE(op) << path;
    // Path to operation and back must give the same text, which catches two table entries that are
    // crossed.
    EXPECT_EQ(protocol::PathOf(*op), path);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), *op), 0) << path << " twice in the game's table";
    seen.push_back(*op);
  }
  // The operations seen are distinct, so an equal count means that each operation of the contract
  // has a path in the game.
  EXPECT_EQ(seen.size(), std::size(protocol::kAllOperations));
}
