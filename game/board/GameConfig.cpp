/*
 * Exposes the board's tuning values to runtime::Fields, each under a text key next to the member
 * it belongs to. Game reads the chunk count and distance from here, and CarSingleLevel the
 * decoration spacing and the building explosion.
 */
#include "game/board/GameConfig.h"

#include "runtime/core/Fields.h"

namespace GameLogic {

void GameConfig::Reflect(runtime::Fields& f) {
  f("delayCameraTime", delayCameraTime);
  f("deltaLevelDistance", deltaLevelDistance);
  // The spelling is part of the key: data written with it would no longer match if the string
  // changed.
  f("delatRoadDistance", delatRoadDistance);
  f("totalLevels", totalLevels);
  f("heroCarSpeed", heroCarSpeed);
  f("heroForceMode", heroForceMode);
  f("initialMass", initialMass);
  f("initialScale", initialScale);
  f("deltaScale", deltaScale);
  f("deltaMass", deltaMass);
  f("heroCarSpawnInterval", heroCarSpawnInterval);
  f("powerUpExplosionPower", powerUpExplosionPower);
  f("powerUpExplosionRadius", powerUpExplosionRadius);
  f("powerUpLift", powerUpLift);
  f("mergeExplosionPower", mergeExplosionPower);
  f("mergeExplosionRadius", mergeExplosionRadius);
  f("mergeUpLift", mergeUpLift);
  // CarSingleLevel passes these three to AddExplosionForce as force, radius and upward lift,
  // together with the rush car's position.
  f("levelBuildingExplosionPower", levelBuildingExplosionPower);
  f("levelBuildingExplosionRadius", levelBuildingExplosionRadius);
  f("levelBuildingUpLift", levelBuildingUpLift);
  f("kickAllCarsExplosionPower", kickAllCarsExplosionPower);
  f("kickAllCarsExplosionRadius", kickAllCarsExplosionRadius);
  f("kickAllCarsUpLift", kickAllCarsUpLift);
  f("redCarsExplosionPower", redCarsExplosionPower);
  f("redCarsExplosionRadius", redCarsExplosionRadius);
  f("redCarsUpLift", redCarsUpLift);
  f("highestHeight", highestHeight);
  f("finalTime", finalTime);
  f("accelerateT", accelerateT);
  f("maxT", maxT);
  f("initialBezierMass", initialBezierMass);
  f("arriveProbability", arriveProbability);
  f("basePercent", basePercent);
  f("realCarRadius", realCarRadius);
}

}  // namespace GameLogic
