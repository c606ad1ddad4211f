/*
 * Turns a car's live placement into five storable vectors and back. Both directions rely on the
 * same fixed index order, so a change in one must be made in the other; records saved earlier keep
 * the old order.
 */
#include "game/records/TransformCopy.h"

#include <string>

#include "runtime/core/Log.h"

namespace GameLogic {

void TransformCopy::ToCustomVector3s() {
  // Refilled in place: every save converts every car of the board.
  if (!CustomVector3s) CustomVector3s.emplace();
  auto& v = *CustomVector3s;
  v.resize(kStoredCount);
  v[0] = CustomVector3(localPosition);
  v[1] = CustomVector3(localRotation);
  v[2] = CustomVector3(localScale);
  v[3] = CustomVector3(position);
  v[4] = CustomVector3(rotation);
}

void TransformCopy::ToVector3() {
  if (!CustomVector3s) return;
  const auto& v = *CustomVector3s;
  // Extra vectors are ignored; only a shorter list is refused.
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
