#pragma once
// LevelTable ("level"): the weighted hero-car pool for each target number.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/tables/TableBase.h"

class LevelInfo {
public:
  int32_t target = 0;  // the target car number the pool belongs to
  std::string weight;  // "number_count" pieces joined by '|', e.g. "8_3|16_1"

  // The pool: each number repeated by its count, in the order of the text ("8_3|16_1" gives
  // 8, 8, 8, 16). None, after an error line naming the row and field, when the text is not of
  // that form.
  std::optional<std::vector<int32_t>> getWeightCarPool() const;

  // Place of the record in its table's list, for error lines; -1 for a record made by hand.
  int32_t Row = -1;
};

class LevelTable : public TableBase {
public:
  std::vector<LevelInfo> list;

  // First record whose target equals `target`; none (after an error line) otherwise.
  const LevelInfo* GetLevelInfoByLevel(int32_t target) const;
};
