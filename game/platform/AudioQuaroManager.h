#pragma once
// AudioQuaroManager: the game's sounds. Every effect plays on its own short-lived sound source
// under the "Audios" node, which removes itself once the clip has played (effects overlap freely,
// nothing limits how many play at once); the background music plays on one looping source that
// is made once and then only paused and played again. The player's switches decide: IsOnAudio for
// effects, IsOnBGM for music.
#include <map>
#include <memory>
#include <string>

#include "game/base/Singleton.h"
#include "runtime/core/Ref.h"

namespace runtime {
class AudioClip;
class AudioSource;
class Transform;
}  // namespace runtime

class AudioQuaroManager : public Singleton<AudioQuaroManager> {
public:
  // Effect clips by sound name, filled on the first request of each name; a name without a clip
  // is kept as none, so it is looked for (and reported) once per launch. Only grows.
  std::map<std::string, std::shared_ptr<runtime::AudioClip>> audioClips;
  // Parent of every sound source: the scene node "Audios".
  runtime::Ref<runtime::Transform> audiosTransform;
  // The music source, made by the first PlayBGM that finds music switched on.
  runtime::Ref<runtime::AudioSource> bgmAudio;

  // Start-up: finds the "Audios" node and starts the music.
  void Init();
  // Plays one effect ("Car_Merge" plays the clip "Audios/Car_Merge").
  void PlayAudio(const std::string& name);
  // The combo sound for a combo count, capped at 4 ("combo_4" for 7).
  void Combo(int count);
  // Plays the music when it is switched on (the same source every time).
  void PlayBGM();
  // Pauses the music, whatever the switches say.
  void StopBGM();

  static constexpr const char* kAudiosNodeName = "Audios";
  static constexpr const char* kMusicName = "BGM";
  static constexpr const char* kMusicNodeName = "bgm-ui_01";
  // An effect's node is named this followed by the sound's name.
  static constexpr const char* kEffectNodePrefix = "audio-";

private:
  friend class Singleton<AudioQuaroManager>;
  AudioQuaroManager() = default;
  runtime::Transform* Parent();
};
