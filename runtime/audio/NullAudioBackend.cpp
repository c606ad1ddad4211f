/*
 * Imitates playback with clock arithmetic alone: each voice records when it started and how long
 * it had played before, and its state follows from comparing that with the clip's length. The end
 * of the code keeps the process-wide current back end, which falls back to a shared null one.
 */
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "runtime/audio/AudioBackend.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/core/Time.h"

namespace runtime {
namespace {
class NullAudioBackend final : public AudioBackend {
public:
  const char* Name() const override { return "null"; }
  VoiceId Play(const std::shared_ptr<AudioClip>& clip, bool loop, float) override {
    if (!clip) return 0;
    // Ids start at 1, leaving 0 to mean no voice. A finished voice stays in the map until Stop
    // erases it.
    VoiceId id = ++_next;
    _voices[id] = Voice{clip->length(), loop, Now(), 0.0, false};
    return id;
  }
  void Stop(VoiceId v) override { _voices.erase(v); }
  void Pause(VoiceId v) override {
    auto it = _voices.find(v);
    // A second Pause must do nothing, or the same stretch would be added twice.
    if (it == _voices.end() || it->second.paused) return;
    // Banks the stretch just played. Started at 10, paused at 12 and resumed at 20, a voice has
    // played 2 + 1 = 3 seconds at 21.
    it->second.playedBefore += Now() - it->second.startedAt;
    it->second.paused = true;
  }
  void Resume(VoiceId v) override {
    auto it = _voices.find(v);
    if (it == _voices.end() || !it->second.paused) return;
    it->second.paused = false;
    it->second.startedAt = Now();
  }
  void SetVolume(VoiceId, float) override {}
  bool IsPlaying(VoiceId v) const override {
    auto it = _voices.find(v);
    if (it == _voices.end() || it->second.paused) return false;
    return it->second.loop || Played(it->second) < it->second.length;
  }
  bool IsPaused(VoiceId v) const override {
    auto it = _voices.find(v);
    return it != _voices.end() && it->second.paused;
  }
  float Time(VoiceId v) const override {
    auto it = _voices.find(v);
    if (it == _voices.end()) return 0;
    double t = Played(it->second);
    // A 2-second loop that has played 5 seconds is 1 second in. The length check keeps fmod from
    // dividing by zero; an empty loop reports 0 below.
    if (it->second.loop && it->second.length > 0) return static_cast<float>(std::fmod(t, it->second.length));
    return static_cast<float>(std::min<double>(t, it->second.length));
  }

private:
  struct Voice {
    float length;
    bool loop;
    double startedAt;
    double playedBefore;
    bool paused;
  };
  // The frame loop's clock: real time in a window, the virtual clock in fast runs and tests.
  static double Now() { return Time::realtimeSinceStartup(); }
  static double Played(const Voice& v) { return v.playedBefore + (v.paused ? 0.0 : Now() - v.startedAt); }
  std::unordered_map<VoiceId, Voice> _voices;
  VoiceId _next = 0;
};

// Not owned: whoever sets it must clear it before the back end goes away, as AudioSystem's
// destructor does.
AudioBackend* g_current = nullptr;
}  // namespace

std::unique_ptr<AudioBackend> MakeNullAudioBackend() { return std::make_unique<NullAudioBackend>(); }

AudioBackend& AudioBackend::Current() {
  // Made on first use and kept until the process ends, so sources can play before a system exists
  // and after it is gone.
  static std::unique_ptr<AudioBackend> fallback = MakeNullAudioBackend();
  return g_current ? *g_current : *fallback;
}

void AudioBackend::SetCurrent(AudioBackend* backend) { g_current = backend; }

}  // namespace runtime
