#pragma once
// CustomVector3: the storable form of a position, a scale or a rotation (a rotation keeps the x, y
// and z of its quaternion; w is not stored).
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
  explicit CustomVector3(const glm::quat& q) : X(q.x), Y(q.y), Z(q.z) {}

  glm::vec3 ToVector3() const { return {X, Y, Z}; }
  // The stored quaternion with w = 0, as the record keeps it.
  glm::quat ToQuaternion() const { return glm::quat(0.0f, X, Y, Z); }

  friend bool operator==(const CustomVector3&, const CustomVector3&) = default;
};

}  // namespace GameLogic
