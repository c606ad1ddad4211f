/*
 * Answers how much experience a level needs, both for levels in the table and for those past its
 * end.
 */
#include "game/tables/LevelExpTable.h"

#include <algorithm>
#include <limits>
#include <string>

#include "runtime/core/Log.h"

int32_t LevelExpTable::GetTotalExpByPlayerLevel(int32_t playerLevel) const {
  if (list.empty()) {
    runtime::Log::Error("LevelExpTable is empty: no experience requirement for player level " +
                        std::to_string(playerLevel));
    return 0;
  }
  // Widened before adding, since the highest 32-bit level plus 1 would overflow.
  const int64_t next = static_cast<int64_t>(playerLevel) + 1;
  // The record count stands for the highest level, which fits levels numbered from 1 without gaps.
  // With 10 records, player level 9 looks up level 10, and player level 10 gets the last record's
  // value.
  if (static_cast<int64_t>(list.size()) < next) return list.back().exp;
  for (const auto& info : list)
    if (info.level == next) return info.exp;
  return 0;
}

LevelExpInfo LevelExpTable::GetLevelInfoByLevel(int32_t level) const {
  for (const auto& info : list)
    if (info.level == level) return info;
  LevelExpInfo made;
  made.level = level;
  if (list.empty()) {
    runtime::Log::Error("LevelExpTable is empty: no record for player level " + std::to_string(level));
    return made;
  }
  // With 10 records and a last requirement of 200, level 13 gives (13 - 10) * 10 + 200 = 230. The
  // sum is made in 64 bits and clamped to fit the field.
  const int64_t exp = (static_cast<int64_t>(level) - static_cast<int64_t>(list.size())) * 10 + list.back().exp;
  made.exp = static_cast<int32_t>(std::clamp<int64_t>(exp, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
  return made;
}
