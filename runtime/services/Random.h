#pragma once
// One random engine for the whole game.
//
// Every random draw of the game (spawn points, coin cars, icon scatter, lucky draw picks) goes
// through Random::Global(), so `--seed S` makes a whole run repeat. The engine is xoshiro256**
// seeded through splitmix64, and the mappings to ranges are written here rather than taken from
// <random>'s distributions, whose output differs between standard library versions: a seed gives
// the same draws on every build and every machine.
#include <cstdint>

#include <glm/vec2.hpp>

namespace runtime {

class Random {
public:
  // An engine seeded from the device's entropy source.
  Random();
  explicit Random(std::uint64_t seed) { Seed(seed); }

  // The game's engine. Starts from the device's entropy source until someone calls Seed.
  static Random& Global();

  void Seed(std::uint64_t seed);

  // A whole number in [min, maxExclusive). When the two are equal, min. When min is the larger,
  // the bounds swap roles: the result lies in (maxExclusive, min].
  int Range(int min, int maxExclusive);
  // A float in [min, max], both ends included (bounds in either order).
  float Range(float min, float max);
  // A float in [0, 1], both ends included.
  float Value();
  // A point inside (or on) the circle of radius 1 around the origin, uniform over its area.
  glm::vec2 InsideUnitCircle();

  // The raw 64-bit output of the engine.
  std::uint64_t NextU64();

private:
  // A uniformly drawn value in [0, bound) for 0 < bound <= 2^32, without modulo bias.
  std::uint32_t Below(std::uint64_t bound);

  std::uint64_t _state[4] = {};
};

}  // namespace runtime
