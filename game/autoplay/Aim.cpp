#include "game/autoplay/Aim.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/services/Random.h"

namespace autoplay {
namespace {
float Clamp(const StreetSeen& s, float x) { return std::clamp(x, s.left, s.right); }

// The first car the hero meets in the lane at x, or none.
const CarSeen* FirstInLane(const StreetSeen& s, float x) {
  const CarSeen* first = nullptr;
  for (const auto& c : s.cars) {
    if (std::fabs(c.position.x - x) >= kLaneHalfWidth || c.position.z <= s.heroZ) continue;
    if (!first || c.position.z < first->position.z) first = &c;
  }
  return first;
}

// Candidate lanes across the street, left to right.
std::vector<float> Lanes(const StreetSeen& s) {
  std::vector<float> lanes;
  const int n = 9;
  for (int i = 0; i < n; ++i) lanes.push_back(s.left + (s.right - s.left) * static_cast<float>(i) / (n - 1));
  return lanes;
}
}  // namespace

int32_t CarsInTheWay(const StreetSeen& street, float x, float z) {
  int32_t n = 0;
  for (const auto& c : street.cars)
    if (std::fabs(c.position.x - x) < kLaneHalfWidth && c.position.z > street.heroZ && c.position.z < z - 0.01f) ++n;
  return n;
}

AimChoice ChooseAim(const StreetSeen& street, runtime::Random& random) {
  const float wobble = random.Range(-0.08f, 0.08f);
  // An equal car: fewest in the way, then the nearest.
  const CarSeen* best = nullptr;
  int32_t bestBlocked = std::numeric_limits<int32_t>::max();
  for (const auto& c : street.cars) {
    if (c.number != street.heroNumber || c.position.z <= street.heroZ) continue;
    if (c.position.x < street.left - kLaneHalfWidth || c.position.x > street.right + kLaneHalfWidth) continue;
    const int32_t blocked = CarsInTheWay(street, c.position.x, c.position.z);
    if (!best || blocked < bestBlocked || (blocked == bestBlocked && c.position.z < best->position.z)) {
      best = &c;
      bestBlocked = blocked;
    }
  }
  if (best && bestBlocked == 0) return {Clamp(street, best->position.x + wobble), best->number, true};

  // No clear equal car: judge each lane by the first car the hero would meet there.
  const auto lanes = Lanes(street);
  float bestScore = std::numeric_limits<float>::max();
  std::vector<AimChoice> ties;
  for (float x : lanes) {
    const CarSeen* first = FirstInLane(street, x);
    float score;
    AimChoice choice{x, first ? first->number : 0, false};
    if (first && first->number == street.heroNumber) {
      score = 0;  // a blocked equal car behind others can still line up here
      choice.equal = true;
    } else if (!first) {
      score = 3;  // an empty lane parks the car where nothing bothers it
    } else if (first->number == 2 * street.heroNumber) {
      score = 2;  // the next merge up stands right behind it
    } else {
      score = 4 + std::log2(static_cast<float>(std::max(1, first->number)) / std::max(1, street.heroNumber));
    }
    if (score < bestScore - 1e-4f) {
      bestScore = score;
      ties.clear();
    }
    if (score <= bestScore + 1e-4f) ties.push_back(choice);
  }
  if (best && bestScore > 0) return {Clamp(street, best->position.x + wobble), best->number, true};
  AimChoice pick = ties[static_cast<size_t>(random.Range(0, static_cast<int>(ties.size())))];
  pick.x = Clamp(street, pick.x + wobble);
  return pick;
}

PowerUp ChoosePowerUp(int32_t carCount, int32_t carLimit, int32_t bombStock, int32_t doubleStock) {
  if (carLimit <= 0) return PowerUp::None;
  if (carCount >= carLimit - 2 && bombStock > 0) return PowerUp::Bomb;
  if (carCount >= carLimit - 4 && doubleStock > 0) return PowerUp::Double;
  if (carCount >= carLimit - 2 && doubleStock > 0) return PowerUp::Double;
  return PowerUp::None;
}

AimChoice AimPowerUp(PowerUp kind, const StreetSeen& street) {
  if (street.cars.empty()) return {0.5f * (street.left + street.right), 0, false};
  if (kind == PowerUp::Double) {
    const CarSeen* pick = nullptr;
    for (const auto& c : street.cars) {
      bool partner = false;
      for (const auto& o : street.cars)
        if (&o != &c && o.number == 2 * c.number) partner = true;
      if (!partner || CarsInTheWay(street, c.position.x, c.position.z) > 0) continue;
      if (!pick || c.number > pick->number) pick = &c;
    }
    if (!pick)
      for (const auto& c : street.cars)
        if (!pick || c.number > pick->number) pick = &c;
    return {Clamp(street, pick->position.x), pick->number, false};
  }
  // The bomb: the lane with the most cars close around it.
  float bestX = 0;
  float bestWeight = -1;
  for (float x : Lanes(street)) {
    float weight = 0;
    for (const auto& c : street.cars) weight += std::max(0.0f, 2 * kLaneHalfWidth - std::fabs(c.position.x - x));
    if (weight > bestWeight) {
      bestWeight = weight;
      bestX = x;
    }
  }
  return {bestX, 0, false};
}

}  // namespace autoplay
