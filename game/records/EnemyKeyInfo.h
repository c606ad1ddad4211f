#pragma once
// EnemyKeyInfo: one car of the board snapshot, as the player record keeps it.
#include <cstdint>

#include "game/records/TransformCopy.h"

namespace GameLogic {

class EnemyKeyInfo {
public:
  TransformCopy Trans;
  int32_t CarNumber = 0;
  bool IsRedCar = false;
  bool IsCoinCar = false;

  EnemyKeyInfo() = default;
  EnemyKeyInfo(const TransformCopy& trans, int32_t carNumber, bool isRedCar)
      : Trans(trans), CarNumber(carNumber), IsRedCar(isRedCar) {}

  void ToCustomVector3S() { Trans.ToCustomVector3s(); }
  void ToCustomToVector3() { Trans.ToVector3(); }
};

}  // namespace GameLogic
