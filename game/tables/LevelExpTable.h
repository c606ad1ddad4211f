#pragma once
// LevelExpTable ("level_exp"): the experience a player needs for each player level.
#include <cstdint>
#include <vector>

#include "game/tables/TableBase.h"

struct LevelExpInfo {
  int32_t id = 0;
  int32_t level = 0;  // a player level
  int32_t exp = 0;    // experience needed to reach `level` from the level below
};

class LevelExpTable : public TableBase {
public:
  std::vector<LevelExpInfo> list;

  // Experience needed to go from `playerLevel` to the next level: the requirement of level
  // playerLevel + 1; levels beyond the table keep the last record's requirement; 0 when the
  // table skips that level.
  int32_t GetTotalExpByPlayerLevel(int32_t playerLevel) const;
  // The record of `level`; for a level the table lacks, a new record (not added) whose
  // requirement grows by 10 per level past the table's size from the last record's. An empty
  // table is a broken bundle: logged, and the answer is a record with requirement 0.
  LevelExpInfo GetLevelInfoByLevel(int32_t level) const;
};
