/*
 * Plays one clip on one voice of the current back end. Play stores the back end together with the
 * voice id, and the later calls work on that pair. Stop and the state queries first compare the
 * stored back end with the current one, so a voice from a replaced back end counts as gone.
 */
#include "runtime/audio/AudioSource.h"

#include "runtime/audio/AudioClip.h"
#include "runtime/core/ComponentRegistry.h"
#include "runtime/core/Fields.h"

namespace runtime {

void RegisterAudioComponents() { RegisterComponent<AudioSource>("AudioSource"); }

// Leaves a voice that is already playing alone; the new clip is heard from the next Play.
void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  _clip = std::move(clip);
  _clipPath = _clip ? _clip->name() : std::string();
}

void AudioSource::Reflect(Fields& f) {
  std::string path = _clipPath;
  f("clip", path);
  // The clip is reloaded only when reading changes the path. An empty path clears it.
  if (f.IsReading() && path != _clipPath) {
    _clip = path.empty() ? nullptr : AudioClip::Load(path);
  }
  _clipPath = path;
  f("loop", loop);
  f("playOnAwake", playOnAwake);
  f("volume", volume);
  f("mute", mute);
}

void AudioSource::Awake() {
  if (playOnAwake && _clip) Play();
}

void AudioSource::Play() {
  // Stopping first means a source holds one voice at most, and playing again starts from the
  // beginning.
  Stop();
  if (!_clip) return;
  _backend = &AudioBackend::Current();
  _appliedVolume = mute ? 0.0f : volume;
  _voice = _backend->Play(_clip, loop, _appliedVolume);
}

void AudioSource::Pause() {
  if (_backend && _voice) _backend->Pause(_voice);
}

void AudioSource::UnPause() {
  if (_backend && _voice) _backend->Resume(_voice);
}

void AudioSource::Stop() {
  // Only the address is compared, so a back end that has been destroyed is not called.
  if (_backend && _voice && _backend == &AudioBackend::Current()) _backend->Stop(_voice);
  _voice = 0;
  _backend = nullptr;
}

bool AudioSource::isPlaying() const {
  return _backend && _voice && _backend == &AudioBackend::Current() && _backend->IsPlaying(_voice);
}

bool AudioSource::isPaused() const {
  return _backend && _voice && _backend == &AudioBackend::Current() && _backend->IsPaused(_voice);
}

float AudioSource::time() const {
  return _backend && _voice && _backend == &AudioBackend::Current() ? _backend->Time(_voice) : 0.0f;
}

// volume and mute are plain fields, so changes are picked up here and sent only when the effective
// value differs. While paused, isPlaying is false and the change waits for the resume.
void AudioSource::Update() {
  float v = mute ? 0.0f : volume;
  if (v != _appliedVolume && isPlaying()) {
    _backend->SetVolume(_voice, v);
    _appliedVolume = v;
  }
}

void AudioSource::OnDisable() { Stop(); }
void AudioSource::OnDestroy() { Stop(); }

}  // namespace runtime
