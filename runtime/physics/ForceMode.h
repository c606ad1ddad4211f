#pragma once
// Small enumerations of the physics module, kept apart so game code can name them cheaply.
#include <cstdint>

namespace runtime {

// How AddForce and friends treat their vector. The numbers are the codes content and tuning
// values use (a tuning value of 0 means a continuous force).
enum class ForceMode : int32_t {
  Force = 0,           // newtons, for one step: the body's mass matters
  Impulse = 1,         // newton-seconds, at once: the body's mass matters
  VelocityChange = 2,  // metres per second, at once: mass is ignored
  Acceleration = 5,    // metres per second squared, for one step: mass is ignored
};

// A force-mode code from content or tuning; an unknown code logs one error line and gives Force.
ForceMode ForceModeFromCode(int32_t code);

// Axes a body may not move along or turn about. Bits combine.
enum class RigidbodyConstraints : int32_t {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};

constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<int32_t>(a) & static_cast<int32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<int32_t>(a) &
                                           static_cast<int32_t>(RigidbodyConstraints::FreezeAll));
}
constexpr bool HasAll(RigidbodyConstraints set, RigidbodyConstraints bits) {
  return (set & bits) == bits;
}

// Whether a query sees trigger colliders.
enum class QueryTriggers { Collide, Ignore };

}  // namespace runtime
