#pragma once
// AudioBackend: plays clips on voices. The null back end plays silently but keeps time: a voice
// is playing until its clip's length has passed on the frame loop's clock (paused time does not
// count). The SDL_mixer back end plays through the sound device.
#include <cstdint>
#include <memory>

namespace runtime {

class AudioClip;
using VoiceId = uint64_t;

class AudioBackend {
public:
  virtual ~AudioBackend() = default;
  virtual const char* Name() const = 0;
  virtual VoiceId Play(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) = 0;
  virtual void Stop(VoiceId voice) = 0;
  virtual void Pause(VoiceId voice) = 0;
  virtual void Resume(VoiceId voice) = 0;
  virtual void SetVolume(VoiceId voice, float volume) = 0;
  // Playing and not paused.
  virtual bool IsPlaying(VoiceId voice) const = 0;
  virtual bool IsPaused(VoiceId voice) const = 0;
  // Seconds into the clip.
  virtual float Time(VoiceId voice) const = 0;

  // The back end sources play on: the scene's audio system's, else a silent one.
  static AudioBackend& Current();
  static void SetCurrent(AudioBackend* backend);
};

std::unique_ptr<AudioBackend> MakeNullAudioBackend();
// The sound device through SDL_mixer; none (after one log line) when there is no device.
std::unique_ptr<AudioBackend> MakeSdlAudioBackend();

}  // namespace runtime
