#pragma once
// AudioSource: plays one clip (looping or once) through the current audio back end.
// isPlaying is false once a clip that does not loop has played its length, and while paused.
#include <memory>
#include <string>

#include "runtime/audio/AudioBackend.h"
#include "runtime/core/Component.h"

namespace runtime {

class AudioClip;

class AudioSource final : public Component {
public:
  bool loop = false;
  bool playOnAwake = true;
  float volume = 1.0f;
  bool mute = false;

  const std::shared_ptr<AudioClip>& clip() const { return _clip; }
  void SetClip(std::shared_ptr<AudioClip> clip);

  void Play();
  void Pause();
  void UnPause();
  void Stop();
  bool isPlaying() const;
  bool isPaused() const;
  float time() const;

  void Reflect(Fields& f) override;
  void Awake() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;

private:
  std::shared_ptr<AudioClip> _clip;
  std::string _clipPath;
  VoiceId _voice = 0;
  AudioBackend* _backend = nullptr;
  float _appliedVolume = -1;
};

class AudioSystem;
// Registers AudioSource for content.
void RegisterAudioComponents();

}  // namespace runtime
