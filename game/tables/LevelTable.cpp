/*
 * Finds the record for a target number and expands its weight text into a pool in which a number's
 * share of the places is its weight. A bad text yields no pool at all, rather than a partial one.
 */
#include "game/tables/LevelTable.h"

#include "game/base/TableNumbers.h"
#include "runtime/core/Log.h"

namespace {
// A pool is drawn from on every hero spawn; a count in the millions is a typing mistake, and
// honouring it would take the memory of the device.
constexpr int64_t kMaxPoolSize = 100000;
}  // namespace

std::optional<std::vector<int32_t>> LevelInfo::getWeightCarPool() const {
  const auto fail = [&](const std::string& why) {
    runtime::Log::Error("LevelTable list[" + std::to_string(Row) + "] (target " + std::to_string(target) +
                        "), field weight: " + why);
    return std::nullopt;
  };
  if (weight.empty()) return fail("the weight text is empty");
  std::vector<int32_t> pool;
  for (std::string_view piece : TableNumbers::Split(weight, '|')) {
    const auto parts = TableNumbers::Split(piece, '_');
    int32_t number = 0;
    int32_t count = 0;
    // The piece count is tested first, so parts[0] and parts[1] exist when they are read. A
    // negative count would turn into an enormous size in the insert below; a count of 0 is
    // accepted and adds nothing, so "8_0" alone gives an empty pool.
    if (parts.size() != 2 || !TableNumbers::ParseInt32(parts[0], number) ||
        !TableNumbers::ParseInt32(parts[1], count) || count < 0)
      return fail("piece \"" + std::string(piece) + "\" of \"" + weight + "\" is not number_count");
    // Tested before inserting, so an oversized count never allocates. The 64-bit sum cannot
    // overflow: 99999 cars plus 2 is 100001 and is refused.
    if (static_cast<int64_t>(pool.size()) + count > kMaxPoolSize)
      return fail("the pool \"" + weight + "\" holds more than " + std::to_string(kMaxPoolSize) + " cars");
    pool.insert(pool.end(), static_cast<std::size_t>(count), number);
  }
  return pool;
}

const LevelInfo* LevelTable::GetLevelInfoByLevel(int32_t target) const {
  for (const auto& info : list)
    if (info.target == target) return &info;
  runtime::Log::Error("LevelTable not find target: " + std::to_string(target));
  return nullptr;
}
