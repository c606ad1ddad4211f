// The server account at start-up: registration, reset and configuration for a first start, the
// configuration alone for a returning player, and the retry prompts.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/net/AccountChain.h"
#include "game/net/RequestQuaroManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/records/ConfigQuaroS2CDataJson.h"
#include "game/records/UserDataJson.h"
#include "runtime/core/Log.h"
#include "runtime/services/HttpSystem.h"
#include "runtime/services/KeyValueStore.h"
#include "tests/game/net/NetWorld.h"
#include "tests/support/ProfileAccess.h"

using nettest::NetWorld;
using nettest::Wire;
using runtime::ScriptedHttpTransport;

namespace {

// Each of these starts at "/pop/" because Paths cuts the requested urls down to that point before
// the tests compare them.
constexpr const char* kLogon = "/pop/base/logon";
constexpr const char* kClear = "/pop/app/initData";
constexpr const char* kConfig = "/pop/app/cfg/v1";

// Stands in for the message-box screen: remembers what it was asked to show, OK runs the callback.
class FakeMessageBox final : public IMessageBox {
public:
  struct Shown {
    int id;
    std::string tag;
  };
  void ShowMessage(int id, std::function<void()> callback, const std::string& extraParam) override {
    // Every call is kept in the list, while only the newest callback can still be run by PressOk.
    shown.push_back({id, extraParam});
    _ok = std::move(callback);
  }
  void PressOk() {
    // The callback is taken out before it runs, because running it may fail again and call
    // ShowMessage, which stores a new one. Clearing the member after the call would wipe that new
    // callback, and the next press would find nothing to run.
    auto ok = std::move(_ok);
    _ok = nullptr;
    ASSERT_TRUE(ok) << "OK pressed with no message shown";
    ok();
  }
  std::vector<Shown> shown;

private:
  std::function<void()> _ok;
};

void Answer(NetWorld& world, const char* path, const std::string& body) {
  world.script().AnswerUrl(path, ScriptedHttpTransport::Ok(body));
}

void AnswerAll(NetWorld& world) {
  Answer(world, kLogon, R"({"resCode":"SUC-ERR","resData":{"userUuid":"0f8e3c1a-7b2d-4e6f-9a1b-2c3d4e5f6a7b"}})");
  Answer(world, kClear, R"({"resCode":"SUC-ERR","resData":"0"})");
  Answer(world, kConfig, R"({"resCode":"SUC-ERR","B1":9,"EDTimes":4})");
}

// Drives the chain until no request is pending. The frames before the wait let the chain send its
// next request, and those after it let the last answer take effect before the test looks at the
// result. The ASSERT here leaves only this helper, so the calling test carries on after a timeout.
void Settle(NetWorld& world) {
  world.RunFrames(2);
  ASSERT_TRUE(world.RunUntil([] { return !runtime::GameHttpClient().HasPending(); }, 5));
  world.RunFrames(2);
}

// The paths asked for, in order, one entry per attempt.
std::vector<std::string> Paths(NetWorld& world) {
  std::vector<std::string> paths;
  // A url without "/pop/" makes find return npos, and substr then throws std::out_of_range, so
  // such a request cannot slip into the list unnoticed.
  for (const auto& request : world.script().Requests())
    paths.push_back(request.url.substr(request.url.find("/pop/")));
  return paths;
}

// A scripted network together with a message box that answers the retry prompts. The lambda
// captures this, so a ChainWorld has to stay where it was built. The id "device-id" is a marker:
// it is still there after a test exactly when no server id has replaced it.
struct ChainWorld {
  NetWorld world{Wire::Scripted};
  FakeMessageBox box;
  runtime::Log::Capture capture;
  ChainWorld() {
    RequestQuaroManager::Instance().Links.MessageBox = [this] { return &box; };
    world.record().UUId = "device-id";
  }
  UserQuaroManager& users() { return UserQuaroManager::Instance(); }
};

}  // namespace

TEST(AccountChain, FirstStart_RegistersResetsAndConfigures_ThenTheAccountIsReady) {
  ChainWorld w;
  AnswerAll(w.world);
  w.users().IsFirstGame = true;
  AccountChain::Start(w.users());
  EXPECT_FALSE(w.users().IsInitDone);
  Settle(w.world);
  EXPECT_TRUE(w.users().IsInitDone);
  EXPECT_EQ(Paths(w.world), (std::vector<std::string>{kLogon, kClear, kConfig}));
  EXPECT_EQ(w.world.record().UUId, "0f8e3c1a-7b2d-4e6f-9a1b-2c3d4e5f6a7b");
  ASSERT_TRUE(w.world.record().ConfigQuaroS2CData);
  EXPECT_EQ(w.world.record().ConfigQuaroS2CData->B1, 9);
  EXPECT_EQ(w.world.record().Coin, 50) << "the first game's coins from the configuration";
  EXPECT_TRUE(w.box.shown.empty());
  // The reset and the configuration name the id the server gave.
  EXPECT_NE(w.world.script().Requests()[1].body.find(R"("app-uuid":"0f8e3c1a-7b2d-4e6f-9a1b-2c3d4e5f6a7b")"), std::string::npos);
}

// Walks the three steps, letting a different one fail each time, in a fresh world so that answers
// and prompts do not carry over.
TEST(AccountChain, FirstStart_AFailedStepAsksWithItsTag_AndOkRunsThatStepAgain) {
  struct Case {
    const char* failing;
    const char* tag;
  };
  const Case cases[] = {{kLogon, "#1"}, {kClear, "#2"}, {kConfig, "#3"}};
  for (const Case& c : cases) {
    ChainWorld w;
    // The failing step is refused once (a failure code, or for the configuration no answer).
    if (std::string(c.failing) == kConfig) {
      // One timeout is not enough: a step gets three attempts before the player is asked, so a
      // single one would be followed by the success queued below and no message would appear.
      for (int i = 0; i < 3; ++i)
        w.world.script().AnswerUrl(kConfig, ScriptedHttpTransport::Failure(runtime::HttpResultKind::Timeout, "slow"));
    } else {
      // A single refusal is enough here, since an answer with a failure code is not tried again by
      // itself. A repeat would take the success queued next, and the box would stay empty.
      Answer(w.world, c.failing, R"({"resCode":"SERVER-ERR","resMsg":"try again"})");
    }
    // Queued after the failure, because answers for the same path are used up in the order they
    // were added.
    AnswerAll(w.world);
    AccountChain::Start(w.users());
    Settle(w.world);
    ASSERT_EQ(w.box.shown.size(), 1u) << c.tag;
    EXPECT_EQ(w.box.shown[0].id, 81);
    EXPECT_EQ(w.box.shown[0].tag, c.tag);
    EXPECT_FALSE(w.users().IsInitDone) << "the retry waits for the player";
    // The index of the first request after OK. For the configuration case it is 5: registration,
    // reset and three timed-out attempts come before it.
    const std::size_t before = w.world.script().Requests().size();

    w.box.PressOk();
    Settle(w.world);
    EXPECT_TRUE(w.users().IsInitDone) << c.tag;
    EXPECT_EQ(w.box.shown.size(), 1u);
    const auto paths = Paths(w.world);
    EXPECT_EQ(paths[before], c.failing) << "OK repeats only the step that failed";
    EXPECT_EQ(paths.back(), kConfig);
  }
}

// Nothing is scripted, so every attempt fails. Registration runs once from Start and once for each
// of the three OKs, four runs of three attempts, which gives the 12 requests. The last Settle is
// needed to let the fourth run finish.
TEST(AccountChain, FirstStart_ServerUnreachable_AsksAgainAfterEveryOk_AndNeverFinishes) {
  ChainWorld w;
  AccountChain::Start(w.users());
  for (int round = 1; round <= 3; ++round) {
    Settle(w.world);
    ASSERT_EQ(w.box.shown.size(), static_cast<std::size_t>(round));
    EXPECT_EQ(w.box.shown.back().tag, "#1");
    EXPECT_FALSE(w.users().IsInitDone);
    w.box.PressOk();
  }
  Settle(w.world);
  EXPECT_EQ(w.world.script().Requests().size(), 12u) << "three attempts per registration";
  EXPECT_EQ(w.world.record().UUId, "device-id");
}

// The stored configuration is what makes this a returning player; the first-start tests leave it
// unset. B1 goes from 3 to 9, which shows that the answer replaces the stored value.
TEST(AccountChain, ReturningPlayer_TakesTheNewConfiguration_AndIsReady) {
  ChainWorld w;
  ConfigQuaroS2CData stored;
  stored.B1 = 3;
  w.world.record().ConfigQuaroS2CData = stored;
  Answer(w.world, kConfig, R"({"resCode":"SUC-ERR","B1":9})");
  AccountChain::Start(w.users());
  Settle(w.world);
  EXPECT_TRUE(w.users().IsInitDone);
  EXPECT_EQ(Paths(w.world), (std::vector<std::string>{kConfig}));
  EXPECT_EQ(w.world.record().ConfigQuaroS2CData->B1, 9);
  EXPECT_EQ(w.world.record().UUId, "device-id");
}

// The fallback still has to be made ready for use: the text "5_1" becomes the pair {5, 1}, and the
// 6 of EDTimes becomes the number of coin gifts left, as none was taken today.
TEST(AccountChain, ReturningPlayer_ServerUnreachable_IsReadyWithTheStoredConfiguration) {
  ChainWorld w;
  ConfigQuaroS2CData stored;
  stored.EDTimes = 6;
  stored.LDCfg = "5_1";
  w.world.record().ConfigQuaroS2CData = stored;
  w.world.record().GetCoinLastTime = 0;  // no gift yet today
  AccountChain::Start(w.users());
  Settle(w.world);
  EXPECT_TRUE(w.users().IsInitDone);
  EXPECT_TRUE(w.box.shown.empty()) << "a returning player is never asked";
  EXPECT_EQ(w.world.script().Requests().size(), 3u) << "after all its attempts";
  const ConfigQuaroS2CData& config = *w.world.record().ConfigQuaroS2CData;
  EXPECT_EQ(config.EDTimes, 6);
  EXPECT_EQ(config.LuckyDrawInfos(), (std::vector<std::pair<int32_t, int32_t>>{{5, 1}})) << "the stored one, prepared";
  EXPECT_EQ(w.world.record().GetCoinRemainTimes, 6);
}

// Uses a bare NetWorld, since ChainWorld would install a message box. The 50 extra frames show
// that the chain does not start over by itself: the count stays at the three attempts of the first
// step.
TEST(AccountChain, WithoutAMessageBox_AFailedStepLogsAndWaits) {
  NetWorld world(Wire::Scripted);
  runtime::Log::Capture capture;
  AccountChain::Start(UserQuaroManager::Instance());
  Settle(world);
  EXPECT_FALSE(UserQuaroManager::Instance().IsInitDone);
  EXPECT_TRUE(capture.Contains("step #1 failed and there is no message box"));
  world.RunFrames(50);
  EXPECT_EQ(world.script().Requests().size(), 3u);
}

TEST(AccountChain, UserQuaroManagerInit_StartsTheChain_ForAFirstStartAndForAReturningPlayer) {
  for (bool returning : {false, true}) {
    NetWorld world(Wire::Scripted);
    runtime::Log::Capture capture;  // no tables are loaded here: their error lines are expected
    UserQuaroManager& users = UserQuaroManager::Instance();
    // Drops the profile left in the singleton, so that Init has to build it from the store given
    // below.
    ProfileTestAccess::Slot().reset();
    auto store = std::make_unique<runtime::MemoryKeyValueStore>();
    if (returning) {
      UserData stored;
      stored.UUId = "known-id";
      stored.ConfigQuaroS2CData = ConfigQuaroS2CData{};
      store->SetString(UserQuaroManager::kUserDataKey, runtime::ToJsonText(stored));
    }
    users.UseStore(std::move(store));
    users.CountryCode = "BR";
    users.Area = "south";
    // The chain is connected and the answers are queued before Init, because Init is what starts
    // the requests.
    AccountChain::Connect(users);
    AnswerAll(world);
    users.Init();
    Settle(world);
    EXPECT_TRUE(users.IsInitDone) << returning;
    // Nobody sets this flag here: it follows from whether the store held a record.
    EXPECT_EQ(users.IsFirstGame, !returning);
    const std::vector<std::string> expected =
        returning ? std::vector<std::string>{kConfig} : std::vector<std::string>{kLogon, kClear, kConfig};
    EXPECT_EQ(Paths(world), expected);
    EXPECT_EQ(ProfileTestAccess::Slot()->UUId, returning ? "known-id" : "0f8e3c1a-7b2d-4e6f-9a1b-2c3d4e5f6a7b");
    // Area is sent as the country, not the "BR" of CountryCode.
    EXPECT_NE(world.script().Requests().back().body.find(R"("country":"south")"), std::string::npos);
  }
}
