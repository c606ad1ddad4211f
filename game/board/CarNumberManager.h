#pragma once
// CarNumberManager: the ladder of car numbers (4 ... 2048) and the questions asked of it: what two
// equal cars merge into, a number's rank and texture, the player's next target, and the weighted
// pool hero car numbers are drawn from. One per launch, owned by the game logic manager.
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "game/records/CarNumberLadder.h"

namespace GameLogic {

class CarNumberInfo {
public:
  explicit CarNumberInfo(int32_t number) : number(number) {}
  int32_t Number() const { return number; }

private:
  int32_t number;
};

class CarNumberManager {
public:
  // Hero car numbers, each repeated by its weight; rebuilt by GameLevelChanged. Empty when the
  // level table cannot give a pool for the target (logged): nothing can be drawn then.
  std::vector<int32_t> WeightedCarNumberIndexPool;

  // Builds the ladder, then GameLevelChanged(gameLevel).
  void Init(int32_t gameLevel);
  // The pool of the target after the record's CarMaxNumber; the level number plays no part.
  void GameLevelChanged(int32_t gameLevel);
  // The first level-table target (in table order) above `carNumber`; the last record's target
  // when none is above; -1 (logged) when the level table is missing or empty.
  int32_t GetNextCarNumber(int32_t carNumber) const;
  // The pool of the level record whose target is `targetNumber`; empty (logged) when there is
  // none or its weight text is malformed.
  std::vector<int32_t> SetWeightedCarNumberIndexPool(int32_t targetNumber) const;

  const CarNumberInfo* GetCarNumberInfo(int32_t carNumber) const;
  // What two cars of `carNumber` merge into; none for 2048 and for numbers off the ladder.
  const CarNumberInfo* GetNextCarNumberInfo(int32_t carNumber) const;
  // Rank 0-9, or -1 off the ladder.
  int32_t GetCarNumberRankByCarNumber(int32_t carNumber) const;
  // The texture index (the rank). A number off the ladder is a caller's mistake: it is logged
  // and answered with -1.
  int32_t GetTextureIndexByCarNumber(int32_t carNumber) const;
  // The numbers of a fresh board: four cars of the lowest rung.
  std::vector<int32_t> GetInitEnemyCarNumberList() const;

private:
  std::vector<int32_t> _carNumbers;
  std::vector<CarNumberInfo> _curCarNumberInfoList;
  std::map<int32_t, int32_t> _carNumberToTexIndexDict;
};

}  // namespace GameLogic
