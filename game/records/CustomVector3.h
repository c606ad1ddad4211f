#pragma once
// CustomVector3: the storable form of a position, a scale or a rotation. A rotation keeps the x, y
// and z of its unit quaternion, taken with w >= 0 (q and -q are the same rotation), so w is not
// stored: it is sqrt(1 - x^2 - y^2 - z^2) again when the rotation is read back.
#include <cmath>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace GameLogic {

struct CustomVector3 {
  float X = 0;
  float Y = 0;
  float Z = 0;

  CustomVector3() = default;
  CustomVector3(float x, float y, float z) : X(x), Y(y), Z(z) {}
  explicit CustomVector3(const glm::vec3& v) : X(v.x), Y(v.y), Z(v.z) {}
  explicit CustomVector3(const glm::quat& q) {
    const float sign = q.w < 0 ? -1.0f : 1.0f;
    X = sign * q.x;
    Y = sign * q.y;
    Z = sign * q.z;
  }

  glm::vec3 ToVector3() const { return {X, Y, Z}; }
  // The stored rotation with its w restored. Parts a little above unit length (rounding in a
  // stored text) give a half turn about their axis.
  glm::quat ToQuaternion() const {
    const float xyz = X * X + Y * Y + Z * Z;
    if (!(xyz <= 1.0f)) {
      const float len = std::sqrt(xyz);
      if (!(len > 0.0f) || !std::isfinite(len)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
      return glm::quat(0.0f, X / len, Y / len, Z / len);
    }
    return glm::quat(std::sqrt(1.0f - xyz), X, Y, Z);
  }

  friend bool operator==(const CustomVector3&, const CustomVector3&) = default;
};

}  // namespace GameLogic
