#pragma once
// The ladder of car numbers: ten powers of two from 4 to 2048; a number's rank is its place on it.
#include <array>
#include <cstdint>

namespace GameLogic {

inline constexpr std::array<int32_t, 10> kCarNumberLadder = {4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048};

// The rank 0-9 of a ladder number; -1 for any other number (2 is not on the ladder).
constexpr int32_t CarNumberRank(int32_t carNumber) {
  for (std::size_t i = 0; i < kCarNumberLadder.size(); ++i)
    if (kCarNumberLadder[i] == carNumber) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace GameLogic
