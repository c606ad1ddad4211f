/*
 * Checks a seeded random engine from two sides: exact repeatability and the spread of its draws.
 * Draws turns one engine into a long vector, and the repeat tests compare such vectors from equal,
 * restarted or different seeds. The range and disk tests use fixed seeds, so their statistical
 * limits give the same verdict on each run.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "runtime/services/Random.h"

using runtime::Random;

namespace {

// A mixed run of draws, as the game makes them.
std::vector<double> Draws(Random& random) {
  // Int, float and disk draws are interleaved, so if one kind took a different number of raw
  // outputs, later entries would shift too. Each pass adds five numbers, 1000 in all.
  std::vector<double> out;
  for (int i = 0; i < 200; ++i) {
    out.push_back(random.Range(0, 10));
    out.push_back(random.Value());
    out.push_back(random.Range(-2.5f, 2.5f));
    const glm::vec2 p = random.InsideUnitCircle();
    out.push_back(p.x);
    out.push_back(p.y);
  }
  return out;
}

TEST(Random, SameSeed_RepeatsTheSequence) {
  Random a(12345);
  Random b(12345);
  EXPECT_EQ(Draws(a), Draws(b));
}

TEST(Random, Seed_RestartsTheSequence) {
  Random random(9);
  const auto first = Draws(random);
  random.Seed(9);
  EXPECT_EQ(Draws(random), first);
}

TEST(Random, DifferentSeeds_GiveDifferentSequences) {
  Random a(1);
  Random b(2);
  EXPECT_NE(Draws(a), Draws(b));
}

TEST(Random, Sequence_IsPinnedAcrossBuildsAndLibraries) {
  // xoshiro256** seeded by splitmix64, and our own range mapping: these numbers must never change,
  // or recorded runs with --seed stop repeating.
  Random raw(42);
  EXPECT_EQ(raw.NextU64(), 0x15780b2e0c2ec716ULL);
  EXPECT_EQ(raw.NextU64(), 0x6104d9866d113a7eULL);
  EXPECT_EQ(raw.NextU64(), 0xae17533239e499a1ULL);
  Random ranged(42);
  std::vector<int> hundred;
  for (int i = 0; i < 8; ++i) hundred.push_back(ranged.Range(0, 100));
  // The first raw output above, 0x1578..., is about 0.084 of the 64-bit range, and times 100 that
  // gives 8; the second, 0x6104..., is about 0.379 and gives 37.
  EXPECT_EQ(hundred, (std::vector<int>{8, 37, 68, 92, 99, 76, 71, 85}));
  Random shifted(2026);
  std::vector<int> around;
  for (int i = 0; i < 5; ++i) around.push_back(shifted.Range(-50, 50));
  EXPECT_EQ(around, (std::vector<int>{7, -22, 31, 39, 31}));
}

TEST(Random, IntRange_StaysInBounds) {
  const struct {
    // The first bound stays inclusive even when the two are swapped, so {10, 0} yields 1 to 10.
    // The empty range {7, 7} yields its min. INT_MIN to INT_MAX is wider than an int can hold, so
    // its width must not be computed in int.
    int min, maxExclusive, lo, hi;  // every draw must lie in [lo, hi]
  } cases[] = {
      {0, 10, 0, 9},      {-5, 5, -5, 4},    {3, 4, 3, 3},          {7, 7, 7, 7},
      {10, 0, 1, 10},  // swapped bounds: (0, 10]
      {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1}, {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX - 1},
  };
  Random random(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.maxExclusive));
    for (int i = 0; i < 2000; ++i) {
      const int v = random.Range(c.min, c.maxExclusive);
      ASSERT_GE(v, c.lo);
      ASSERT_LE(v, c.hi);
    }
  }
}

TEST(Random, IntRange_HitsEveryValueAboutEquallyOften) {
  Random random(5);
  constexpr int kBuckets = 7;
  constexpr int kDraws = 140000;
  int counts[kBuckets] = {};
  for (int i = 0; i < kDraws; ++i) ++counts[random.Range(0, kBuckets)];
  // 140000 / 7 is 20000 per bucket, and 5% allows 1000 either way.
  for (int count : counts) EXPECT_NEAR(count, kDraws / kBuckets, kDraws / kBuckets * 0.05);
}

TEST(Random, Value_CoversZeroToOne) {
  Random random(6);
  double sum = 0;
  float lo = 1;
  float hi = 0;
  for (int i = 0; i < 100000; ++i) {
    const float v = random.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    sum += v;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  EXPECT_NEAR(sum / 100000, 0.5, 0.01);
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
}

TEST(Random, FloatRange_StaysWithinBothEnds) {
  Random random(7);
  // Includes reversed ends, and a zero-width range where both limits meet and the draw must be
  // exactly 3.
  for (auto [a, b] : {std::pair{-1.0f, 1.0f}, std::pair{5.0f, 2.0f}, std::pair{3.0f, 3.0f},
                      std::pair{0.0f, 1e-6f}}) {
    for (int i = 0; i < 5000; ++i) {
      const float v = random.Range(a, b);
      ASSERT_GE(v, std::min(a, b));
      ASSERT_LE(v, std::max(a, b));
    }
  }
}

TEST(Random, InsideUnitCircle_FillsTheDisk) {
  Random random(8);
  int quadrants[4] = {};
  double sumX = 0;
  int outerRing = 0;
  for (int i = 0; i < 40000; ++i) {
    const glm::vec2 p = random.InsideUnitCircle();
    ASSERT_LE(p.x * p.x + p.y * p.y, 1.0f);
    // The sign of x gives bit 0 and the sign of y bit 1, so (-0.5, 0.5) counts in quadrant 2.
    ++quadrants[(p.x >= 0 ? 1 : 0) + (p.y >= 0 ? 2 : 0)];
    sumX += p.x;
    if (p.x * p.x + p.y * p.y > 0.25f) ++outerRing;
  }
  for (int q : quadrants) EXPECT_NEAR(q, 10000, 500);
  EXPECT_NEAR(sumX / 40000, 0.0, 0.02);
  // Uniform over the area: three quarters of the points lie beyond radius 0.5.
  EXPECT_NEAR(outerRing / 40000.0, 0.75, 0.02);
}

TEST(Random, Global_IsOneSeedableEngine) {
  EXPECT_EQ(&Random::Global(), &Random::Global());
  Random::Global().Seed(77);
  const auto first = Draws(Random::Global());
  Random::Global().Seed(77);
  EXPECT_EQ(Draws(Random::Global()), first);
  Random same(77);
  Random::Global().Seed(77);
  // The global engine must follow the same sequence as a local one with its seed, so it is
  // reseeded first to undo the draws above.
  EXPECT_EQ(Draws(same), Draws(Random::Global()));
}

}  // namespace
