#pragma once
// Particle effects on a car's tail and at a point of the board, and the explosion push that
// scatters cars.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "game/cars/HeroCarType.h"

namespace runtime {
class GameObject;
class Transform;
}  // namespace runtime

namespace Utils {

class CarUtil {
public:
  // The child "tail_flame", or none.
  static runtime::Transform* GetTailFlame(runtime::GameObject* go);
  // Attaches the effect at `effectPath` to the car's tail; none when the car has no tail.
  static runtime::GameObject* AddCarEffect(runtime::GameObject* goHero, const std::string& effectPath,
                                           bool clearContainer);
  static void ClearCarEffect(runtime::GameObject* goHero);
  // A one-shot effect 0.3 above a world point, removed when its particles' duration has passed.
  static void ShowCarEffect(const glm::vec3& pos, const std::string& effectPath);

  static constexpr const char* kCarCrash = "Prefab/Effects/CarCrash";
  static constexpr const char* kCarNitrogen = "Prefab/Effects/CarNitrogen";
  static constexpr const char* kCarSmoke = "Prefab/Effects/CarSmoke";
  static constexpr const char* kCarSynthesis = "Prefab/Effects/CarSynthesis";
};

class ForceUtil {
public:
  // Pushes the cars on the street around a point: every collider in the sphere that sits on a car's
  // own node (beside its body) counts once; a pushed car weighs 500 from then on.
  static void AddExplosionForce(const glm::vec3& explosionPos, GameLogic::ExplosionForceType forceType);
  struct Explosion {
    float force, radius, upward;
  };
  static Explosion ExplosionOf(GameLogic::ExplosionForceType forceType);
};

}  // namespace Utils
