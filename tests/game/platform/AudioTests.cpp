/*
 * Checks how sound effects and music are loaded, played, switched off and cleaned up, using a
 * small game world with a profile record. Playing an effect looks its clip up in a map by name,
 * loads it on first use and puts a new source under the "Audios" node, which goes away when the
 * clip ends. Music has a single looping source that is kept and reused. The profile's two switches
 * are read on each play, so the tests set them before the call they are meant to affect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/platform/AudioQuaroManager.h"
#include "game/profile/UserQuaroManager.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/Core.h"
#include "tests/game/shell/ShellWorld.h"
#include "tests/support/ProfileAccess.h"

namespace {
using shelltest::ShellWorld;

struct Sounds : ShellWorld {
  // Init comes last because it starts the music according to the record's switch, so the record
  // has to exist by then.
  Sounds() {
    AddMainNodes(false);
    MakeRecord();
    audio().Init();
  }
  static AudioQuaroManager& audio() { return AudioQuaroManager::Instance(); }
  // The sound sources under "Audios" with that node name.
  std::vector<runtime::AudioSource*> Sources(const std::string& nodeName) {
    std::vector<runtime::AudioSource*> found;
    runtime::Transform* audios = audio().audiosTransform.Get();
    for (int i = 0; audios && i < audios->childCount(); ++i) {
      runtime::GameObject& child = audios->GetChild(i)->gameObject();
      // A destroyed object can still hang under its parent for a while, so those already marked
      // are left out.
      if (child.name() == nodeName && !child.IsDestroyPending())
        if (auto* s = child.GetComponent<runtime::AudioSource>()) found.push_back(s);
    }
    return found;
  }
};

TEST(AudioQuaroManager, AClipIsLoadedOnceAndSharedByEveryPlay) {
  Sounds w;
  w.audio().PlayAudio("Car_Merge");
  w.Frames(1);
  w.audio().PlayAudio("Car_Merge");
  // Init has already started the music, yet the map holds one entry: the music's clip is not kept
  // here.
  ASSERT_EQ(w.audio().audioClips.size(), 1u);
  const auto clip = w.audio().audioClips.at("Car_Merge");
  ASSERT_NE(clip, nullptr);
  const auto sources = w.Sources("audio-Car_Merge");
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0]->clip(), clip);
  EXPECT_EQ(sources[1]->clip(), clip);
  EXPECT_FALSE(sources[0]->loop);
}

TEST(AudioQuaroManager, ANameWithoutAClipIsReportedOnceAndStaysSilent) {
  Sounds w;
  runtime::Log::Capture log;
  w.audio().PlayAudio("No_Such_Sound");
  w.audio().PlayAudio("No_Such_Sound");
  w.Frames(1);
  w.audio().PlayAudio("No_Such_Sound");
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("Audios/No_Such_Sound"), std::string::npos);
  // The failed load stays in the map as a null clip, which is how later plays know to keep quiet
  // instead of loading and reporting again.
  ASSERT_EQ(w.audio().audioClips.count("No_Such_Sound"), 1u);
  EXPECT_EQ(w.audio().audioClips.at("No_Such_Sound"), nullptr);
  EXPECT_TRUE(w.Sources("audio-No_Such_Sound").empty());
}

TEST(AudioQuaroManager, WithEffectsOffNothingIsLoadedOrLogged) {
  Sounds w;
  ProfileTestAccess::Slot()->IsOnAudio = false;
  runtime::Log::Capture log;
  w.audio().PlayAudio("Car_Merge");
  // Even an unknown name leaves no error and no map entry, so the switch is checked before the
  // clip is looked up.
  w.audio().PlayAudio("No_Such_Sound");
  EXPECT_TRUE(w.audio().audioClips.empty());
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_TRUE(w.Sources("audio-Car_Merge").empty());
}

TEST(AudioQuaroManager, TwoPlaysInOneFrameOverlapAndEachRemovesItselfWhenDone) {
  Sounds w;
  w.audio().PlayAudio("GetCoin");
  w.audio().PlayAudio("GetCoin");
  auto sources = w.Sources("audio-GetCoin");
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_NE(sources[0], sources[1]);
  w.Frames(1);
  EXPECT_TRUE(sources[0]->isPlaying());
  EXPECT_TRUE(sources[1]->isPlaying());
  const float length = w.audio().audioClips.at("GetCoin")->length();
  ASSERT_GT(length, 0.0f);
  // Still there just before the clip ends, gone a few frames after.
  w.scene().Advance(length - 0.05f);
  EXPECT_EQ(w.Sources("audio-GetCoin").size(), 2u);
  // Together with the step before, this ends about 0.1 seconds past the clip's length, enough
  // frames for the sources to remove themselves.
  w.scene().Advance(0.15f);
  EXPECT_TRUE(w.Sources("audio-GetCoin").empty());
}

TEST(AudioQuaroManager, ComboPlaysTheCountsSoundCappedAtFour) {
  // 4 is the last count with a sound of its own; 5 and 7 fall back to combo_4.
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "combo_1"}, {2, "combo_2"}, {4, "combo_4"}, {5, "combo_4"}, {7, "combo_4"}};
  for (const auto& [count, clip] : cases) {
    // A new world for each count, so the map holds this combo's clip and nothing from the case
    // before.
    Sounds w;
    w.audio().Combo(count);
    ASSERT_EQ(w.audio().audioClips.size(), 1u) << count;
    EXPECT_EQ(w.audio().audioClips.begin()->first, clip) << count;
    EXPECT_EQ(w.Sources("audio-" + clip).size(), 1u) << count;
  }
}

TEST(AudioQuaroManager, MusicSwitchedOffAndOnAgainUsesOneSource) {
  Sounds w;
  w.Frames(1);
  ASSERT_EQ(w.Sources("bgm-ui_01").size(), 1u);
  runtime::AudioSource* music = w.Sources("bgm-ui_01")[0];
  EXPECT_EQ(w.audio().bgmAudio.Get(), music);
  EXPECT_TRUE(music->loop);
  EXPECT_TRUE(music->isPlaying());

  // The settings screen: one switch for effects and music.
  ProfileTestAccess::Slot()->IsOnBGM = false;
  // Changing the switch does not stop a playing source by itself; StopBGM does that, and the
  // source is kept for the next start.
  w.audio().StopBGM();
  w.Frames(1);
  EXPECT_FALSE(music->isPlaying());
  w.audio().PlayBGM();  // switched off: nothing
  w.Frames(1);
  EXPECT_FALSE(music->isPlaying());

  ProfileTestAccess::Slot()->IsOnBGM = true;
  w.audio().PlayBGM();
  w.Frames(1);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_EQ(w.Sources("bgm-ui_01").size(), 1u);
  // The same source as at the start, so switching back on cannot leave two tracks playing over
  // each other.
  EXPECT_EQ(w.audio().bgmAudio.Get(), music);
}

TEST(AudioQuaroManager, MusicSwitchedOffAtStartMakesNoSourceUntilItIsOn) {
  // The plain world is used because Sounds would run Init before the switch could be turned off.
  ShellWorld w;
  w.AddMainNodes(false);
  w.MakeRecord();
  ProfileTestAccess::Slot()->IsOnBGM = false;
  AudioQuaroManager::Instance().Init();
  EXPECT_FALSE(AudioQuaroManager::Instance().bgmAudio);
  EXPECT_EQ(runtime::GameObject::Find("bgm-ui_01"), nullptr);
  ProfileTestAccess::Slot()->IsOnBGM = true;
  AudioQuaroManager::Instance().PlayBGM();
  ASSERT_TRUE(AudioQuaroManager::Instance().bgmAudio);
  EXPECT_EQ(AudioQuaroManager::Instance().bgmAudio->transform().parent(),
            &runtime::GameObject::Find("Audios")->transform());
}
}  // namespace
