/*
 * Owns a back end, the null one if given none, and makes it current for as long as the system
 * lives.
 */
#include "runtime/audio/AudioSystem.h"

namespace runtime {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend)
    : _backend(backend ? std::move(backend) : MakeNullAudioBackend()) {
  AudioBackend::SetCurrent(_backend.get());
}

AudioSystem::~AudioSystem() {
  // Another system may have installed its own back end since; that one stays current.
  if (&AudioBackend::Current() == _backend.get()) AudioBackend::SetCurrent(nullptr);
}

std::unique_ptr<AudioBackend> AudioSystem::OpenDeviceOrSilent() {
  auto b = MakeSdlAudioBackend();
  return b ? std::move(b) : MakeNullAudioBackend();
}

}  // namespace runtime
