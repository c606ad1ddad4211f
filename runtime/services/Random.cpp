/*
 * Generates repeatable random numbers from four 64-bit state words. Seed fills the state, NextU64
 * advances it, and every mapping to a range draws through NextU64. Adding, removing or reordering
 * draws therefore shifts all later results for the same seed.
 */
#include "runtime/services/Random.h"

#include <algorithm>
#include <chrono>
#include <random>

namespace runtime {
namespace {

std::uint64_t SplitMix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

// k must lie in 1 to 63, since a shift by 64 is undefined.
std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t EntropySeed() {
  std::uint64_t seed = 0;
  try {
    std::random_device device;
    seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
  } catch (...) {
    // No entropy device: the time of day is random enough for an unseeded run.
  }
  // Mixing in the clock also covers the failure path, where seed is still 0.
  return seed ^ static_cast<std::uint64_t>(
                    std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

}  // namespace

Random::Random() { Seed(EntropySeed()); }

Random& Random::Global() {
  static Random engine;
  return engine;
}

void Random::Seed(std::uint64_t seed) {
  std::uint64_t x = seed;
  // SplitMix64 advances x each time, so the four words differ and cannot all be zero, a state the
  // engine would never leave.
  for (auto& word : _state) word = SplitMix64(x);
}

std::uint64_t Random::NextU64() {
  const std::uint64_t result = Rotl(_state[1] * 5, 7) * 9;
  const std::uint64_t t = _state[1] << 17;
  // The order matters: the result and t need the old _state[1], and later XORs use words updated
  // just above.
  _state[2] ^= _state[0];
  _state[3] ^= _state[1];
  _state[1] ^= _state[2];
  _state[0] ^= _state[3];
  _state[2] ^= t;
  _state[3] = Rotl(_state[3], 45);
  return result;
}

std::uint32_t Random::Below(std::uint64_t bound) {
  // Lemire's multiply-and-reject: unbiased and usually one draw.
  std::uint64_t product = (NextU64() >> 32) * bound;
  std::uint32_t low = static_cast<std::uint32_t>(product);
  if (low < bound) {
    // The threshold is 2^32 mod bound. For bound 6 it is 4, so low values 0 to 3 are redrawn,
    // leaving each result equally many inputs. For bound 2^32 it is 0 and nothing is redrawn.
    const std::uint32_t threshold = static_cast<std::uint32_t>((0x100000000ULL - bound) % bound);
    while (low < threshold) {
      product = (NextU64() >> 32) * bound;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<std::uint32_t>(product >> 32);
}

int Random::Range(int min, int maxExclusive) {
  // Equal bounds return without consuming a draw.
  if (min == maxExclusive) return min;
  if (min < maxExclusive) {
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    return static_cast<int>(static_cast<std::int64_t>(min) + Below(span));
  }
  // Range(5, 2) has span 3 and yields 5, 4 or 3. The 64-bit subtraction keeps extreme bounds from
  // overflowing.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(min) - maxExclusive);
  return static_cast<int>(static_cast<std::int64_t>(min) - Below(span));
}

float Random::Value() {
  // 24 random bits spread over [0, 1] so that both 0 and 1 can come out, like the bounds promise.
  constexpr std::uint32_t kSteps = (1u << 24) - 1;
  const std::uint32_t bits = static_cast<std::uint32_t>(NextU64() >> 40);
  return static_cast<float>(static_cast<double>(bits) / kSteps);
}

float Random::Range(float min, float max) {
  const float lo = std::min(min, max);
  const float hi = std::max(min, max);
  const float v = lo + (hi - lo) * Value();
  // Rounding in the line above can land just outside the bounds.
  return std::clamp(v, lo, hi);
}

glm::vec2 Random::InsideUnitCircle() {
  for (;;) {
    const float x = Range(-1.0f, 1.0f);
    const float y = Range(-1.0f, 1.0f);
    // Points in the square's corners are redrawn, so the number of draws varies per call.
    if (x * x + y * y <= 1.0f) return {x, y};
  }
}

}  // namespace runtime
