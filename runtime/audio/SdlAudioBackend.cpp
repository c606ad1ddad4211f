#include <dlfcn.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/audio/AudioBackend.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/core/Log.h"

namespace runtime {
namespace {

// ALSA's library writes its own lines to stderr while SDL looks for a sound card, eight of them
// on a machine without one. The game says so itself, once: ALSA's own lines are silenced (when
// the library is there at all; SDL loads the same copy).
extern "C" void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  static const bool done = [] {
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!alsa) return true;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler"))) set(&SilentAlsaError);
    return true;
  }();
  (void)done;
}

// A machine without sound is no fault: the game runs silent, and says so in one line.
void NoSoundDevice(const char* why) { Log::Info(std::string("no sound device (") + why + "): the game runs silent"); }

class SdlAudioBackend final : public AudioBackend {
public:
  ~SdlAudioBackend() override {
    if (!_open) return;
    Mix_HaltChannel(-1);
    _clips.clear();
    // Decoded copies belong to this device: free them before it closes.
    for (auto& w : _decoded)
      if (auto c = w.lock()) c->backendData.reset();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool Open() {
    QuietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      NoSoundDevice(SDL_GetError());
      return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
      NoSoundDevice(Mix_GetError());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    _open = true;
    Grow(32);
    return true;
  }
  const char* Name() const override { return "sdl_mixer"; }

  VoiceId Play(const std::shared_ptr<AudioClip>& clip, bool loop, float volume) override {
    Mix_Chunk* chunk = ChunkOf(clip);
    if (!chunk) return 0;
    // Channel -1 asks for any free one; a loop count of -1 repeats without end and 0 plays once.
    int ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (ch < 0) {
      // Every channel busy: effects overlap freely, so make room.
      Grow(static_cast<int>(_generation.size()) * 2);
      ch = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
      if (ch < 0) return 0;
    }
    // The mixer takes whole steps up to MIX_MAX_VOLUME (128), so 0.5 becomes 64.
    Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    // From here on, ids of earlier sounds on this channel no longer match.
    uint32_t gen = ++_generation[static_cast<size_t>(ch)];
    // Holds the clip, and with it the chunk being played, until the channel is reused or the back
    // end closes.
    _clips[static_cast<size_t>(ch)] = clip;
    _startTicks[static_cast<size_t>(ch)] = SDL_GetTicks64();
    // Channel 3 at generation 2 gives (2 << 16) | 4 = 131076. Adding 1 to the channel keeps a
    // valid id from being 0.
    return (static_cast<VoiceId>(gen) << 16) | static_cast<VoiceId>(ch + 1);
  }
  void Stop(VoiceId v) override {
    if (int ch = Channel(v); ch >= 0) Mix_HaltChannel(ch);
  }
  void Pause(VoiceId v) override {
    if (int ch = Channel(v); ch >= 0) Mix_Pause(ch);
  }
  void Resume(VoiceId v) override {
    if (int ch = Channel(v); ch >= 0) Mix_Resume(ch);
  }
  void SetVolume(VoiceId v, float volume) override {
    if (int ch = Channel(v); ch >= 0) Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  }
  bool IsPlaying(VoiceId v) const override {
    int ch = Channel(v);
    // Mix_Playing also counts paused channels, so the pause has to be ruled out separately.
    return ch >= 0 && Mix_Playing(ch) && !Mix_Paused(ch);
  }
  bool IsPaused(VoiceId v) const override {
    int ch = Channel(v);
    return ch >= 0 && Mix_Playing(ch) && Mix_Paused(ch);
  }
  float Time(VoiceId v) const override {
    int ch = Channel(v);
    if (ch < 0 || !Mix_Playing(ch)) return 0;
    float t = static_cast<float>(SDL_GetTicks64() - _startTicks[static_cast<size_t>(ch)]) / 1000.0f;
    auto& clip = _clips[static_cast<size_t>(ch)];
    return clip && clip->length() > 0 ? std::fmod(t, clip->length()) : t;
  }

private:
  void Grow(int n) {
    // The mixer returns the count it really allocated, and the vectors follow that, not the
    // request.
    n = Mix_AllocateChannels(n);
    _generation.resize(static_cast<size_t>(n), 0);
    _clips.resize(static_cast<size_t>(n));
    _startTicks.resize(static_cast<size_t>(n), 0);
  }
  // The voice's channel while the voice still owns it (a finished channel may carry a newer voice).
  int Channel(VoiceId v) const {
    if (v == 0) return -1;
    int ch = static_cast<int>(v & 0xFFFF) - 1;
    if (ch < 0 || static_cast<size_t>(ch) >= _generation.size()) return -1;
    return _generation[static_cast<size_t>(ch)] == static_cast<uint32_t>(v >> 16) ? ch : -1;
  }
  Mix_Chunk* ChunkOf(const std::shared_ptr<AudioClip>& clip) {
    if (!clip) return nullptr;
    if (!clip->backendData) {
      // The stream reads the clip's own bytes without copying them, so they must stay put while
      // decoding. The 1 passed below makes the loader close the stream, on failure too.
      SDL_RWops* rw = SDL_RWFromConstMem(clip->bytes().data(), static_cast<int>(clip->bytes().size()));
      Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
      if (!chunk) {
        Log::Error("audio clip " + clip->name() + " cannot be decoded: " + Mix_GetError());
        clip->backendData = std::shared_ptr<void>(static_cast<void*>(nullptr), [](void*) {});
        return nullptr;
      }
      // The chunk is freed when the clip lets go of it, or earlier by this back end's destructor.
      clip->backendData = std::shared_ptr<void>(chunk, [](void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });
      // A weak reference lets the destructor find clips that still live without keeping unused
      // ones in memory.
      _decoded.push_back(clip);
    }
    return static_cast<Mix_Chunk*>(clip->backendData.get());
  }
  std::vector<uint32_t> _generation;
  std::vector<std::shared_ptr<AudioClip>> _clips;
  std::vector<uint64_t> _startTicks;
  std::vector<std::weak_ptr<AudioClip>> _decoded;
  bool _open = false;
};
}  // namespace

std::unique_ptr<AudioBackend> MakeSdlAudioBackend() {
  auto b = std::make_unique<SdlAudioBackend>();
  // Open has already logged the reason; the null result lets AudioSystem choose the silent back
  // end.
  if (!b->Open()) return nullptr;
  return b;
}

}  // namespace runtime
