#pragma once
// AudioSystem: the scene's audio back end. While it lives, sources play through it.
#include <memory>

#include "runtime/audio/AudioBackend.h"
#include "runtime/core/Scene.h"

namespace runtime {

class AudioSystem final : public SceneSystem {
public:
  // Takes the back end (none: the null one).
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend = nullptr);
  ~AudioSystem() override;
  const char* BackendName() const { return _backend->Name(); }
  AudioBackend& backend() { return *_backend; }

  // The sound device when there is one, else the null back end (the game runs silent).
  static std::unique_ptr<AudioBackend> OpenDeviceOrSilent();

private:
  std::unique_ptr<AudioBackend> _backend;
};

}  // namespace runtime
