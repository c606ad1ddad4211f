#pragma once
// Light: the scene's directional light, shining down its node's forward axis. With none, the
// renderer uses a soft light from above and behind the camera. RenderSettings holds the ambient
// light every lit surface gets.
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "runtime/core/Component.h"

namespace runtime {

class Light final : public Component {
public:
  glm::vec4 color{1.0f, 0.96f, 0.9f, 1.0f};
  float intensity = 1.0f;

  // The first enabled light of the current scene, or none.
  static Light* main();

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
};

class RenderSettings {
public:
  static glm::vec4 ambientLight() { return _ambient; }
  static void SetAmbientLight(const glm::vec4& c) { _ambient = c; }

private:
  static inline glm::vec4 _ambient{0.42f, 0.44f, 0.48f, 1.0f};
};

}  // namespace runtime
