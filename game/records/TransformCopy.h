#pragma once
// TransformCopy: where one car of the board stood. The five placement fields are live values; only
// CustomVector3s goes into the player record, as [local position, local rotation, local scale,
// world position, world rotation] (rotations without their w).
#include <optional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "game/records/CustomVector3.h"

namespace GameLogic {

class TransformCopy {
public:
  // The number of vectors a complete stored placement has.
  static constexpr std::size_t kStoredCount = 5;

  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{0.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{0.0f};
  glm::vec3 position{0.0f};
  glm::quat rotation{0.0f, 0.0f, 0.0f, 0.0f};
  std::optional<std::vector<CustomVector3>> CustomVector3s;

  TransformCopy() = default;
  // Sets the local placement; the world placement starts at zero.
  TransformCopy(const glm::vec3& localPos, const glm::quat& localRot, const glm::vec3& localScl)
      : localPosition(localPos), localRotation(localRot), localScale(localScl) {}

  // CustomVector3s := the storable copy of the five placement fields.
  void ToCustomVector3s();
  // The placement fields := the stored copy (rotations come back whole, their w restored). Nothing happens when
  // there is no stored copy; a stored copy with fewer than five vectors (a damaged record) is
  // logged and left alone, so the car keeps the zero placement of a fresh entry.
  void ToVector3();
};

}  // namespace GameLogic
