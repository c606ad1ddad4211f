/*
 * Drives the SDK bridge from both ends inside a ShellWorld. Requests go out through SdkManager and
 * are counted by the world's sdk(); answers come back as JSON messages to the PelmoMessage node,
 * which settles the waiting advertisement, saves the record, pauses or resumes the music, or
 * stores the country. Messages are handled when a frame runs, so each check on their effect
 * follows a call to Frames. Both kinds of advertisement share one static callback slot,
 * SdkManager::OnVideoPlayAction, and several tests pin down when it is filled and emptied.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/platform/AudioQuaroManager.h"
#include "game/platform/PelmoMessage.h"
#include "game/platform/SdkManager.h"
#include "game/profile/UserQuaroManager.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/Core.h"
#include "tests/game/shell/ShellWorld.h"
#include "tests/support/ProfileAccess.h"

namespace {
using shelltest::SendSdkMessage;
using shelltest::ShellWorld;

// A world with the main nodes, the record in memory and the bridge initialised.
struct Bridge : ShellWorld {
  // The record is made before the bridge starts; saving on pause and the vibration setting both
  // depend on it.
  Bridge() {
    AddMainNodes(false);
    MakeRecord();
    SdkManager::Instance().Init();
    Frames(1);
  }
  std::vector<std::string> heard;
  // The returned function holds a pointer to this Bridge, so it must not be called after the
  // Bridge is gone. Called with true, Listener("first") adds "first:complete" to heard.
  std::function<void(bool)> Listener(const std::string& who) {
    return [this, who](bool ok) { heard.push_back(who + (ok ? ":complete" : ":error")); };
  }
};

TEST(SdkManager, InitReadsTheReviewFlagAndMakesOneReceiverNode) {
  ShellWorld world;
  // Set before Init, which is where the flag is read and turned into IsHideGold.
  world.sdk().inReview = true;
  SdkManager::Instance().Init();
  SdkManager::Instance().Init();
  EXPECT_TRUE(SdkManager::Instance().IsHideGold);
  world.Frames(1);
  ASSERT_NE(PelmoMessage::Instance(), nullptr);
  EXPECT_EQ(PelmoMessage::Instance()->gameObject().name(), "PelmoMessage");
  int receivers = 0;
  // The comparison adds 0 or 1 per root node, so a second node made by the repeated Init would
  // give 2.
  for (auto* root : world.scene().Roots()) receivers += root->name() == "PelmoMessage";
  EXPECT_EQ(receivers, 1);
}

// The second request overwrites the callback of the first, although both native calls go out.
// "first" is then never told anything, neither success nor error.
TEST(PelmoMessage, OnlyTheLatestAdvertisementRequestHearsTheOutcome) {
  Bridge b;
  SdkManager::Instance().onVideoPlay(b.Listener("first"));
  SdkManager::Instance().onVideoPlayInter(b.Listener("second"));
  EXPECT_EQ(b.sdk().Count("onPlayVideoZVM"), 1);
  EXPECT_EQ(b.sdk().Count("onPlayInterZVM"), 1);
  SendSdkMessage("zvm_video_complete_pelmo");
  b.Frames(1);
  EXPECT_EQ(b.heard, (std::vector<std::string>{"second:complete"}));
  // The outcome empties the slot, which is why the error sent next finds nobody to call.
  EXPECT_FALSE(SdkManager::OnVideoPlayAction);
  // A second outcome with nothing pending changes nothing.
  SendSdkMessage("zvm_video_error_pelmo");
  b.Frames(1);
  EXPECT_EQ(b.heard.size(), 1u);
}

// "show" is only a notice that the video began. It must not use up the callback, or the outcome
// that follows would be lost.
TEST(PelmoMessage, ShowCallsNothingAndTheCallbackStaysPendingUntilAnOutcome) {
  Bridge b;
  SdkManager::Instance().onVideoPlay(b.Listener("ad"));
  SendSdkMessage("zvm_video_show_pelmo");
  b.Frames(2);
  EXPECT_TRUE(b.heard.empty());
  EXPECT_TRUE(SdkManager::OnVideoPlayAction);
  SendSdkMessage("zvm_video_error_pelmo");
  b.Frames(1);
  EXPECT_EQ(b.heard, (std::vector<std::string>{"ad:error"}));
}

// This holds only if the handler takes the callback out of the slot before calling it. Emptying
// the slot after the call would wipe the second callback, which was stored while the first was
// still running.
TEST(PelmoMessage, AnAdvertisementAskedForInsideTheCallbackKeepsItsOwnCallback) {
  Bridge b;
  // The reward of the first video offers a second one: its reward must not be lost.
  SdkManager::Instance().onVideoPlay([&](bool ok) {
    b.heard.push_back(std::string("first:") + (ok ? "complete" : "error"));
    SdkManager::Instance().onVideoPlay(b.Listener("second"));
  });
  SendSdkMessage("zvm_video_complete_pelmo");
  b.Frames(1);
  EXPECT_EQ(b.heard, (std::vector<std::string>{"first:complete"}));
  EXPECT_TRUE(SdkManager::OnVideoPlayAction);
  EXPECT_EQ(b.sdk().Count("onPlayVideoZVM"), 2);
  SendSdkMessage("zvm_video_complete_pelmo");
  b.Frames(1);
  EXPECT_EQ(b.heard, (std::vector<std::string>{"first:complete", "second:complete"}));
}

TEST(PelmoMessage, PauseAndQuitMessagesSaveTheRecord) {
  Bridge b;
  // Counted from here, since setting up the world may already have written to the store. Both
  // messages are handled in one frame, yet each makes its own write.
  const int before = b.store().writes;
  SendSdkMessage("OnApplicationPause");
  SendSdkMessage("OnApplicationQuit");
  b.Frames(1);
  EXPECT_EQ(b.store().writes - before, 2);
}

TEST(PelmoMessage, AudioPauseAndPlayPauseAndResumeTheOneMusicSource) {
  Bridge b;
  AudioQuaroManager::Instance().Init();
  // The pointer is kept to show at the end that pausing and resuming used this same source and
  // made no new one.
  auto* music = AudioQuaroManager::Instance().bgmAudio.Get();
  ASSERT_NE(music, nullptr);
  b.Frames(1);
  EXPECT_TRUE(music->isPlaying());
  SendSdkMessage("AudioPause");
  b.Frames(1);
  EXPECT_TRUE(music->isPaused());
  SendSdkMessage("AudioPlay");
  b.Frames(1);
  EXPECT_TRUE(music->isPlaying());
  // Music switched off in the settings: "AudioPlay" plays nothing.
  SendSdkMessage("AudioPause");
  b.Frames(1);
  // The setting is changed while the music is paused, so it has to be read when "AudioPlay" is
  // handled.
  ProfileTestAccess::Slot()->IsOnBGM = false;
  SendSdkMessage("AudioPlay");
  b.Frames(1);
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(AudioQuaroManager::Instance().bgmAudio.Get(), music);
}

// Two-letter and three-letter codes are accepted in either case and stored as the two-letter
// upper-case form: "bra" becomes "BR". A new Bridge per answer keeps one result from passing for
// the next.
TEST(PelmoMessage, TheCountryAnswerSetsCountryAndArea) {
  for (const char* answer : {"br", "BRA", "bra"}) {
    Bridge b;
    SendSdkMessage("zvm_get_country_pelmo", std::string(R"({"country":")") + answer + R"(","ara":"south-east"})");
    b.Frames(1);
    EXPECT_EQ(UserQuaroManager::Instance().CountryCode, "BR") << answer;
    EXPECT_EQ(UserQuaroManager::Instance().Area, "south-east") << answer;
  }
}

TEST(PelmoMessage, MessagesThatAreBrokenOrUnknownChangeNothing) {
  struct Case {
    const char* why;
    std::string text;
  };
  const std::string country = shelltest::SdkMessage("zvm_get_country_pelmo", "");
  // The first seven texts fail at the envelope or the action, the others have a good action with
  // unusable country data. The last one carries the valid country "US" beside a region of 100
  // letters: the whole answer is refused, so a handler must check both values before storing
  // either.
  const std::vector<Case> cases = {
      {"not JSON", "zvm_video_complete_pelmo"},
      {"cut JSON", R"({"zint_action_car":"zvm_video_complete_pelmo")"},
      {"an array", R"(["zvm_video_complete_pelmo"])"},
      {"no action", R"({"zint_data_car":""})"},
      {"action not a string", R"({"zint_action_car":7})"},
      {"unknown action", shelltest::SdkMessage("zvm_video_done_pelmo")},
      {"action in another case", shelltest::SdkMessage("ZVM_VIDEO_COMPLETE_PELMO")},
      {"country data not JSON", shelltest::SdkMessage("zvm_get_country_pelmo", "country=US")},
      {"country data not an object", shelltest::SdkMessage("zvm_get_country_pelmo", R"(["US"])")},
      {"country data not a string", R"({"zint_action_car":"zvm_get_country_pelmo","zint_data_car":{"country":"US"}})"},
      {"no country data", R"({"zint_action_car":"zvm_get_country_pelmo"})"},
      {"no country", shelltest::SdkMessage("zvm_get_country_pelmo", R"({"ara":"x"})")},
      {"empty country", shelltest::SdkMessage("zvm_get_country_pelmo", R"({"country":"","ara":"x"})")},
      {"country not a string", shelltest::SdkMessage("zvm_get_country_pelmo", R"({"country":55})")},
      {"three letters of no country", shelltest::SdkMessage("zvm_get_country_pelmo", R"({"country":"ZZZ"})")},
      {"four letters", shelltest::SdkMessage("zvm_get_country_pelmo", R"({"country":"USAA"})")},
      {"not letters", shelltest::SdkMessage("zvm_get_country_pelmo", R"({"country":"../"})")},
      {"region too long", shelltest::SdkMessage("zvm_get_country_pelmo",
                                                R"({"country":"US","ara":")" + std::string(100, 'a') + "\"}")},
  };
  for (const Case& c : cases) {
    Bridge b;
    AudioQuaroManager::Instance().Init();
    // "DE" and "west" occur in none of the cases, so a value taken over from a message would show.
    UserQuaroManager::Instance().CountryCode = "DE";
    UserQuaroManager::Instance().Area = "west";
    bool called = false;
    // A waiting callback is needed here; without one, an outcome wrongly accepted would leave no
    // trace.
    SdkManager::Instance().onVideoPlay([&](bool) { called = true; });
    runtime::Log::Capture log;
    NativeMessages::Send("PelmoMessage", "onMessage", c.text);
    b.Frames(1);
    EXPECT_FALSE(called) << c.why;
    EXPECT_TRUE(SdkManager::OnVideoPlayAction) << c.why;
    EXPECT_EQ(UserQuaroManager::Instance().CountryCode, "DE") << c.why;
    EXPECT_EQ(UserQuaroManager::Instance().Area, "west") << c.why;
    EXPECT_TRUE(AudioQuaroManager::Instance().bgmAudio->isPlaying()) << c.why;
  }
}

TEST(PelmoMessage, WritesEachMessageToTheDevelopmentLog) {
  Bridge b;
  runtime::Log::SetDevMode(true);
  runtime::Log::Capture log;
  const std::string text = shelltest::SdkMessage("zvm_video_show_pelmo");
  NativeMessages::Send("PelmoMessage", "onMessage", text);
  b.Frames(1);
  // The mode is a static switch shared with the other tests, so it is turned off again before the
  // check.
  runtime::Log::SetDevMode(false);
  EXPECT_TRUE(log.Contains("PelmoMessage: " + text));
}

TEST(SdkManager, VibratesOnlyWhenThePlayerHasVibrationOn) {
  Bridge b;
  SdkManager::Instance().Vibrate();
  EXPECT_EQ(b.vibrations(), 1);
  // The setting is read at each call: the count stays at 1 after the second Vibrate.
  ProfileTestAccess::Slot()->IsVibrate = false;
  SdkManager::Instance().Vibrate();
  EXPECT_EQ(b.vibrations(), 1);
}

// The configuration text arrives at the native side unchanged, and the version comes back from
// there as text.
TEST(SdkManager, ForwardsItsCallsToTheNativePart) {
  Bridge b;
  SdkManager::Instance().setCommonConfig(R"({"B1":7})");
  SdkManager::Instance().toReview();
  EXPECT_EQ(SdkManager::Instance().getVersionCode(), "7.1.2");
  EXPECT_EQ(b.sdk().configs, (std::vector<std::string>{R"({"B1":7})"}));
  EXPECT_EQ(b.sdk().Count("onAppReviewZVM"), 1);
}
}  // namespace
