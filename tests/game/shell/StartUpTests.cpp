#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/base/RoutineHost.h"
#include "game/base/TimeUtil.h"
#include "game/net/RequestQuaroManager.h"
#include "game/platform/AudioQuaroManager.h"
#include "game/platform/PelmoMessage.h"
#include "game/platform/SdkManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/shell/GameStart.h"
#include "game/tables/TableQuaroManager.h"
#include "protocol/Protocol.h"
#include "runtime/assets/Resources.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/Core.h"
#include "runtime/core/Log.h"
#include "tests/game/shell/ShellWorld.h"
#include "tests/support/ProfileAccess.h"

namespace {
using shelltest::ShellWorld;

// A launch whose server account chain the test finishes by hand.
struct Launch : ShellWorld {
  explicit Launch(bool answerCountry = true) {
    sdk().answerCountry = answerCountry;
    UserQuaroManager::Instance().Links.StartAccountChain = [this](UserQuaroManager&) { ++chainsStarted; };
    // The server's side of stages 9 and 10 (the account chain is the test's own).
    http().AnswerUrl("/pop/cfg/tarList", runtime::ScriptedHttpTransport::Ok(R"({"resCode":"SUC-ERR"})"));
    http().AnswerUrl("/pop/newer/draw", runtime::ScriptedHttpTransport::Ok(
                                           R"({"resCode":"SUC-ERR","resData":{"amount":"1.50","balance":"1.50"}})"));
    AddMainNodes(true);
    start = GameStart::Instance();
  }
  GameStart* start = nullptr;
  int chainsStarted = 0;

  int Stage() const { return start->CurrentStage(); }
  // Frames until the stage is reached (or the frame budget is spent).
  void RunToStage(int stage, int budget = 600) {
    for (int i = 0; i < budget && Stage() < stage; ++i) Frames(1);
  }
  int RequestsTo(const std::string& path) {
    int n = 0;
    for (const auto& r : http().Requests()) n += r.url.find(path) != std::string::npos;
    return n;
  }
};

TEST(StartUp, RunsItsStagesInOrderWithTheirWaits) {
  Launch l(false);
  runtime::Application::SetTargetFrameRate(30);
  EXPECT_EQ(l.Stage(), -1);
  l.Frames(1);
  EXPECT_EQ(runtime::Application::targetFrameRate(), 60);
  EXPECT_NE(PelmoMessage::Instance(), nullptr);  // stage 0 made the receiver

  // Stage 1 asks for the country and waits, however long the native part takes.
  l.Frames(30);
  EXPECT_EQ(l.Stage(), 1);
  EXPECT_EQ(l.sdk().Count("getMaxCountryZVM"), 1);
  // An empty answer keeps it waiting.
  shelltest::SendSdkMessage("zvm_get_country_pelmo", R"({"country":"","ara":""})");
  l.Frames(5);
  EXPECT_EQ(l.Stage(), 1);
  shelltest::SendSdkMessage("zvm_get_country_pelmo", R"({"country":"BR","ara":"south"})");
  l.Frames(1);
  EXPECT_EQ(l.Stage(), 2);
  EXPECT_EQ(UserQuaroManager::Instance().Area, "south");

  // Stage 6 waits until the account is ready.
  l.RunToStage(6);
  l.Frames(40);
  EXPECT_EQ(l.Stage(), 6);
  EXPECT_EQ(l.chainsStarted, 1);
  UserQuaroManager::Instance().IsInitDone = true;
  l.RunToStage(GameStart::kDone);
  ASSERT_EQ(l.Stage(), GameStart::kDone);

  const auto& m = l.start->StageMarks();
  ASSERT_EQ(m.size(), 11u);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(m[i].stage, i);
  EXPECT_EQ(m[0].frame, 1);  // the first frame, once every node has woken
  for (int i : {0, 2, 3, 4, 5, 8}) EXPECT_EQ(m[i + 1].frame - m[i].frame, 1) << "after stage " << i;
  EXPECT_EQ(m[2].frame - m[1].frame, 35);  // the country came 35 frames after the question
  EXPECT_EQ(m[7].frame - m[6].frame, 41);  // the account was ready 40 frames after stage 6
  EXPECT_NEAR(m[8].time - m[7].time, 0.5, 1.0 / 60 + 1e-6);
  EXPECT_NEAR(m[10].time - m[9].time, 0.5, 1.0 / 60 + 1e-6);
}

TEST(StartUp, ACountryInThreeLettersIsTakenAsItsTwoLetterCode) {
  Launch l;
  l.sdk().country = "USA";
  l.RunToStage(3, 10);
  EXPECT_GE(l.Stage(), 3);
  EXPECT_EQ(UserQuaroManager::Instance().CountryCode, "US");
  EXPECT_EQ(UserQuaroManager::Instance().Language, "en");
}

// Sets the locale variables for the length of a test and puts them back after.
class LocaleEnv {
public:
  LocaleEnv() {
    for (const char* name : kNames)
      if (const char* v = std::getenv(name)) _saved.emplace_back(name, v);
  }
  ~LocaleEnv() {
    for (const char* name : kNames) unsetenv(name);
    for (const auto& [name, value] : _saved) setenv(name.c_str(), value.c_str(), 1);
  }
  void Only(const char* name, const char* value) {
    for (const char* n : kNames) unsetenv(n);
    if (value) setenv(name, value, 1);
  }

private:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::pair<std::string, std::string>> _saved;
};

TEST(StartUp, ASilentNativePartLeavesStageOneAfterFiveSecondsWithTheSystemsCountry) {
  struct Case {
    const char* lang;
    const char* country;
  };
  for (const Case& c : {Case{"de_AT.UTF-8", "AT"}, Case{"C.UTF-8", "US"}, Case{nullptr, "US"}}) {
    LocaleEnv env;
    env.Only("LANG", c.lang);
    Launch l(false);
    runtime::Log::Capture log;
    l.Frames(1 + 5 * 60 - 2);  // stage 0's frame, then just short of 5 s of asking
    EXPECT_EQ(l.Stage(), 1) << c.country;
    EXPECT_TRUE(UserQuaroManager::Instance().CountryCode.empty());
    l.Frames(3);
    EXPECT_EQ(l.Stage(), 2) << c.country;
    EXPECT_EQ(UserQuaroManager::Instance().CountryCode, c.country);
    EXPECT_EQ(UserQuaroManager::Instance().Area, "");
    EXPECT_TRUE(log.Contains(std::string("the native SDK reported no country within 5 s; going on with ") + c.country))
        << c.country;
    l.RunToStage(6);
    EXPECT_EQ(l.chainsStarted, 1) << "the record and the server account follow as with an answer";
  }
}

TEST(StartUp, EachStageCallsWhatItNames) {
  Launch l;
  l.RunToStage(6);
  // 2: the tables; 3: the record, made with the native codes; 4: the music.
  EXPECT_NE(TableQuaroManager::Instance().GlobalTable, nullptr);
  ASSERT_NE(ProfileTestAccess::Slot(), nullptr);
  EXPECT_EQ(ProfileTestAccess::Slot()->UUId, "device-id-1");
  EXPECT_EQ(ProfileTestAccess::Slot()->SignCount, "group-7");
  EXPECT_EQ(UserQuaroManager::Instance().Language, "pt");
  ASSERT_TRUE(AudioQuaroManager::Instance().bgmAudio);
  EXPECT_TRUE(AudioQuaroManager::Instance().bgmAudio->isPlaying());
  EXPECT_EQ(l.sdk().Count("isSSReview"), 1);

  // What the account chain leaves in the record: the server's configuration.
  ProfileTestAccess::Slot()->ConfigQuaroS2CData.emplace().B1 = 9;
  UserQuaroManager::Instance().IsInitDone = true;
  l.RunToStage(9);
  // 9: the cash-reward status and the configuration to the native part (version code in the body).
  EXPECT_EQ(l.RequestsTo("/pop/cfg/tarList"), 1);
  ASSERT_EQ(l.sdk().configs.size(), 1u);
  EXPECT_NE(l.sdk().configs[0].find("\"B1\":9"), std::string::npos) << l.sdk().configs[0];
  const runtime::HttpRequest& status = l.http().Requests().back();
  EXPECT_NE(status.body.find("7.1.2"), std::string::npos);
  bool marker = false;
  for (const auto& h : status.headers) marker = marker || (h.name == protocol::header::kProductCode && h.value == "marker-3");
  EXPECT_TRUE(marker);
}

TEST(StartUp, TheNewPlayerRewardIsAskedForOnlyWithoutGoldAndWithoutTheGuide) {
  struct Case {
    bool guiding;
    float gold;
    int requests;
  };
  for (const Case& c : std::vector<Case>{{false, 0.0f, 1}, {false, -1.0f, 1}, {false, 0.01f, 0}, {true, 0.0f, 0}}) {
    Launch l;
    l.RunToStage(6);
    ProfileTestAccess::Slot()->GuideIndex = c.guiding ? 0 : 1;
    ProfileTestAccess::Slot()->Gold.cents = CentsOf(c.gold);
    UserQuaroManager::Instance().IsInitDone = true;
    runtime::Log::SetDevMode(true);
    runtime::Log::Capture log;
    l.RunToStage(GameStart::kDone);
    ASSERT_EQ(l.Stage(), GameStart::kDone);
    l.Frames(3);
    runtime::Log::SetDevMode(false);
    EXPECT_EQ(l.RequestsTo("/pop/newer/draw"), c.requests) << "guiding " << c.guiding << " gold " << c.gold;
    // The granted reward reaches the new-player popup's stage (one line until the popup exists).
    EXPECT_EQ(log.Contains("NewPeoplePopupQuaroPanel"), c.requests == 1);
  }
}

TEST(StartUp, StopsAtTheTablesWhenTheyDoNotLoad) {
  Launch l;
  runtime::Resources::ClearRoots();
  runtime::Resources::Refresh();
  runtime::Log::Capture log;
  l.Frames(20);
  EXPECT_EQ(l.Stage(), 2);
  EXPECT_TRUE(log.Contains("start-up stopped at stage 2"));
  EXPECT_EQ(ProfileTestAccess::Slot(), nullptr);
}

TEST(GameStart, CarriesTheRoutinesOfTheLayersBelowOnceAwake_AndNoLongerWhenGone) {
  ShellWorld w;
  EXPECT_EQ(RoutineHost::Get(), nullptr);
  w.AddMainNodes(false);
  ASSERT_NE(GameStart::Instance(), nullptr);
  EXPECT_EQ(RoutineHost::Get(), GameStart::Instance());
  bool ran = false;
  TimeUtil::Instance().DelayCallback(0.0f, [&] { ran = true; });
  w.Frames(2);
  EXPECT_TRUE(ran);
  runtime::DestroyImmediate(&GameStart::Instance()->gameObject());
  EXPECT_EQ(RoutineHost::Get(), nullptr);
}

TEST(GameStart, SavesTheRecordWhenPausedResumedAndOnQuit) {
  ShellWorld w;
  w.AddMainNodes(false);
  w.MakeRecord();
  w.Frames(1);
  w.scene().SendApplicationPause(true);
  EXPECT_EQ(w.store().writes, 1);
  w.scene().SendApplicationPause(false);
  EXPECT_EQ(w.store().writes, 2);
  w.scene().SendApplicationFocus(false);  // focus changes do not save
  EXPECT_EQ(w.store().writes, 2);
  w.scene().SendApplicationQuit();
  EXPECT_EQ(w.store().writes, 3);
  EXPECT_FALSE(w.store().GetString(UserQuaroManager::kUserDataKey).empty());
}
}  // namespace
