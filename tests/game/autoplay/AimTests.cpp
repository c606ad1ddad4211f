// Where the built-in player aims the hero and when it spends a power-up.
#include <cmath>

#include <gtest/gtest.h>

#include "game/autoplay/Aim.h"
#include "runtime/services/Random.h"

namespace {
using autoplay::AimChoice;
using autoplay::CarSeen;
using autoplay::PowerUp;
using autoplay::StreetSeen;

StreetSeen Street(int32_t hero, std::vector<CarSeen> cars) {
  StreetSeen s;
  s.heroNumber = hero;
  s.heroZ = 0;
  s.left = -2.5f;
  s.right = 2.5f;
  s.cars = std::move(cars);
  return s;
}
CarSeen Car(int32_t number, float x, float z) { return {number, {x, 0, z}}; }

struct AimCase {
  const char* what;
  StreetSeen street;
  float x;              // where the hero should go (within the wobble)
  int32_t targetNumber;
  bool equal;
};

TEST(Aim, ChooseAim_TableOfStreets) {
  const std::vector<AimCase> cases{
      {"the one equal car, whatever its side", Street(8, {Car(16, -2, 10), Car(8, 1.5f, 12)}), 1.5f, 8, true},
      {"a clear equal car beats a nearer blocked one",
       Street(4, {Car(4, -1, 14), Car(32, -1, 6), Car(4, 2, 16)}), 2.0f, 4, true},
      {"of two clear equal cars the nearer", Street(4, {Car(4, -2, 15), Car(4, 2, 8)}), 2.0f, 4, true},
      {"an equal car beyond the hero's reach is clamped to the edge", Street(4, {Car(4, 2.9f, 9)}), 2.5f, 4, true},
      {"cars behind the hero do not count", Street(4, {Car(4, 1, -3), Car(8, -2.5f, 6), Car(8, -1.875f, 6),
                                                           Car(8, -1.25f, 6), Car(8, -0.625f, 6), Car(8, 0, 6),
                                                           Car(8, 0.625f, 6), Car(8, 1.25f, 6), Car(8, 1.875f, 6),
                                                           Car(8, 2.5f, 6)}),
       -1000, 8, false},  // every lane starts with an 8: a partner lane, never the car behind
  };
  for (const auto& c : cases) {
    runtime::Random random(42);
    const AimChoice aim = autoplay::ChooseAim(c.street, random);
    EXPECT_EQ(aim.targetNumber, c.targetNumber) << c.what;
    EXPECT_EQ(aim.equal, c.equal) << c.what;
    if (c.x > -999) EXPECT_NEAR(aim.x, c.x, 0.1f) << c.what;
    EXPECT_GE(aim.x, c.street.left) << c.what;
    EXPECT_LE(aim.x, c.street.right) << c.what;
  }
}

TEST(Aim, ChooseAim_WithoutAnEqualCar_PrefersThePartnerLaneThenAnEmptyOneOverABigCar) {
  runtime::Random random(1);
  // Lanes at -2.5 … 2.5 in steps of 0.625: a 16 (twice the hero) in the middle lane, big cars
  // everywhere else.
  std::vector<CarSeen> cars;
  for (int i = 0; i < 9; ++i) cars.push_back(Car(i == 4 ? 16 : 512, -2.5f + 0.625f * i, 8));
  AimChoice aim = autoplay::ChooseAim(Street(8, cars), random);
  EXPECT_NEAR(aim.x, 0.0f, 0.1f);
  EXPECT_EQ(aim.targetNumber, 16);

  // Take the 16 away and open one lane: the hero parks in the free lane, not in front of a 512.
  cars.erase(cars.begin() + 4);
  cars.erase(cars.begin() + 6);  // the lane at 1.875 (was index 7)
  aim = autoplay::ChooseAim(Street(8, cars), random);
  EXPECT_EQ(aim.targetNumber, 0);
  // The middle lane or the one at 1.875: both are free.
  EXPECT_TRUE(std::fabs(aim.x) < 0.1f || std::fabs(aim.x - 1.875f) < 0.1f) << aim.x;
}

TEST(Aim, ChooseAim_SameSeedSameChoice_AndTheWobbleStaysSmall) {
  const StreetSeen street = Street(4, {Car(4, 0.3f, 9), Car(4, -1.7f, 11)});
  for (uint64_t seed : {1u, 2u, 3u, 99u}) {
    runtime::Random a(seed), b(seed);
    const AimChoice x = autoplay::ChooseAim(street, a);
    const AimChoice y = autoplay::ChooseAim(street, b);
    EXPECT_EQ(x.x, y.x);
    EXPECT_NEAR(x.x, 0.3f, 0.081f);
  }
}

TEST(Aim, CarsInTheWay_CountsOnlyTheLaneBetweenHeroAndTarget) {
  const StreetSeen s = Street(4, {Car(8, 0.2f, 3), Car(8, 1.5f, 3), Car(8, 0, 20), Car(8, 0, -2)});
  EXPECT_EQ(autoplay::CarsInTheWay(s, 0, 10), 1);
  EXPECT_EQ(autoplay::CarsInTheWay(s, 0, 30), 2);
  EXPECT_EQ(autoplay::CarsInTheWay(s, 1.5f, 2), 0);
}

TEST(Aim, ChoosePowerUp_Table) {
  struct Case {
    int32_t count, limit, bombs, doubles;
    PowerUp want;
  };
  const std::vector<Case> cases{
      {5, 20, 2, 2, PowerUp::None},     // room on the street
      {15, 20, 2, 2, PowerUp::None},
      {16, 20, 2, 2, PowerUp::Double},  // getting crowded
      {18, 20, 2, 2, PowerUp::Bomb},    // almost full
      {18, 20, 0, 2, PowerUp::Double},  // no bomb left: the double still helps
      {18, 20, 0, 0, PowerUp::None},
      {16, 20, 2, 0, PowerUp::None},    // crowded, no double, not yet bomb time
      {25, 20, 1, 0, PowerUp::Bomb},
      {10, 0, 5, 5, PowerUp::None},     // no limit known
  };
  for (const auto& c : cases)
    EXPECT_EQ(autoplay::ChoosePowerUp(c.count, c.limit, c.bombs, c.doubles), c.want)
        << c.count << "/" << c.limit << " bombs " << c.bombs << " doubles " << c.doubles;
}

TEST(Aim, AimPowerUp_BombIntoTheClusterDoubleOntoACarWithAPartner) {
  const StreetSeen s = Street(4, {Car(1024, -2, 8), Car(8, 1.9f, 9), Car(16, 2.1f, 10), Car(128, 2.3f, 12),
                                  Car(256, 0, 30)});
  EXPECT_NEAR(autoplay::AimPowerUp(PowerUp::Bomb, s).x, 1.875f, 0.01f);
  // 8 has a 16 and nothing in its way; 128 has a 256 but the 8 stands in its lane; 1024 has no 2048.
  const AimChoice d = autoplay::AimPowerUp(PowerUp::Double, s);
  EXPECT_EQ(d.targetNumber, 8);
  EXPECT_NEAR(d.x, 1.9f, 1e-4f);
  // Nobody has a partner: the largest car.
  EXPECT_EQ(autoplay::AimPowerUp(PowerUp::Double, Street(4, {Car(8, 0, 5), Car(32, 1, 9)})).targetNumber, 32);
}

}  // namespace
