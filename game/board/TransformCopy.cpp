/*
 * Turns a placement into a stored list of five CustomVector3 and back. Both methods depend on one
 * fixed order: local position, local rotation, local scale, position, rotation.
 */
#include "game/board/TransformCopy.h"

#include <string>

#include "runtime/core/Log.h"

namespace GameLogic {

void TransformCopy::ToCustomVector3s() {
  CustomVector3s = std::vector<CustomVector3>{
      CustomVector3(localPosition), CustomVector3(localRotation), CustomVector3(localScale),
      CustomVector3(position), CustomVector3(rotation)};
}

void TransformCopy::ToVector3() {
  if (!CustomVector3s) return;
  const auto& v = *CustomVector3s;
  // Checked before the first assignment, so a short list leaves all five fields as they were.
  if (v.size() < kStoredCount) {
    runtime::Log::Error("TransformCopy: a stored car placement has " + std::to_string(v.size()) +
                        " of its 5 vectors; the car keeps no placement");
    return;
  }
  localPosition = v[0].ToVector3();
  localRotation = v[1].ToQuaternion();
  localScale = v[2].ToVector3();
  position = v[3].ToVector3();
  rotation = v[4].ToQuaternion();
}

}  // namespace GameLogic
