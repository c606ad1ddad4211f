#pragma once
// Where the built-in player sends the hero car. What it sees of the street (numbers and positions
// of the cars) goes in; a sideways position along the start line comes out. Pure rules, no scene.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

namespace runtime {
class Random;
}

namespace autoplay {

struct CarSeen {
  int32_t number = 0;
  glm::vec3 position{0.0f};
};

struct StreetSeen {
  int32_t heroNumber = 0;
  float heroZ = 0;
  float left = -2.5f;   // how far the hero can be moved to each side
  float right = 2.5f;
  std::vector<CarSeen> cars;
};

struct AimChoice {
  float x = 0;
  int32_t targetNumber = 0;  // the number of the car aimed at; 0 for a free lane
  bool equal = false;        // aimed at a car of the hero's own number
};

// Cars closer than this sideways stand in one lane.
inline constexpr float kLaneHalfWidth = 0.6f;

// Cars between the hero and a car at `x`, `z` that the hero would hit first.
int32_t CarsInTheWay(const StreetSeen& street, float x, float z);
// An equal car with the fewest cars in the way, the nearest of those; else the lane whose first
// car is the best partner (twice the hero's number, then the smallest), else the emptiest lane.
// `random` only breaks ties and adds a small human wobble.
AimChoice ChooseAim(const StreetSeen& street, runtime::Random& random);

enum class PowerUp { None, Bomb, Double };

// The power-up a sensible player spends: a bomb when the street is almost full, a double car when
// it is getting crowded; none while there is room or the stock is empty.
PowerUp ChoosePowerUp(int32_t carCount, int32_t carLimit, int32_t bombStock, int32_t doubleStock);
// Where a power-up goes: a bomb into the thickest cluster, a double car onto a car whose doubled
// number already stands on the street (so it merges next), else onto the largest car.
AimChoice AimPowerUp(PowerUp kind, const StreetSeen& street);

}  // namespace autoplay
