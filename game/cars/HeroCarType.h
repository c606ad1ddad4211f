#pragma once
// The kinds of hero car, the names of the board's physics layers and the kinds of explosion.
#include <cstdint>
#include <string_view>

namespace GameLogic {

// The value names appear in template paths ("Prefab/Cars/other_cars/bombCar") and node names.
enum class HeroCarType : int32_t { normalCar = 0, bombCar = 1, doubleCar = 2, redCar = 3, rushCar = 4 };

constexpr std::string_view HeroCarTypeName(HeroCarType type) {
  switch (type) {
    case HeroCarType::normalCar: return "normalCar";
    case HeroCarType::bombCar: return "bombCar";
    case HeroCarType::doubleCar: return "doubleCar";
    case HeroCarType::redCar: return "redCar";
    case HeroCarType::rushCar: return "rushCar";
  }
  return "normalCar";
}

struct GameLayerEnum {
  static constexpr const char* CARS = "cars";
  static constexpr const char* CONTROL_AREA = "control_area";
  static constexpr const char* HERO_CAR = "hero_car";
  static constexpr const char* RUSH_CAR = "rush_car";
};

// Which GameConfig force, radius and lift an explosion uses; any other value uses `merge`.
enum class ExplosionForceType : int32_t { powerUp = 0, merge = 1, levelBuilding = 2, kickAllCars = 3, redCar = 4 };

}  // namespace GameLogic
