#pragma once
// The process-wide physics settings behind Physics and PhysicsSettings. Worlds compare `version`
// with the one they last saw and take in changes at their next step.
#include <array>
#include <cstdint>

#include <glm/vec3.hpp>

namespace runtime::physics_detail {

struct GlobalSettings {
  // Bit j of interacts[i]: layers i and j collide and report triggers.
  std::array<uint32_t, 32> interacts;
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  uint64_t version = 1;
};

GlobalSettings& Settings();

inline bool LayersInteract(int a, int b) {
  if (a < 0 || a >= 32 || b < 0 || b >= 32) return true;
  return (Settings().interacts[static_cast<size_t>(a)] >> b) & 1u;
}

}  // namespace runtime::physics_detail
