#pragma once
// GameConfig: the board's tuning values, set on the board scene's root. The values below are what
// a new component holds; the board scene sets the values the game plays with (with these defaults
// a merged car's jump never comes down: its step reaches zero before the top of the curve).
#include <cstdint>

#include "runtime/core/Component.h"

namespace GameLogic {

class GameConfig final : public runtime::Component {
public:
  float delayCameraTime = 0;
  float deltaLevelDistance = 33.6f;
  float delatRoadDistance = 11.2862f;
  int32_t totalLevels = 2;
  float heroCarSpeed = 5;
  int32_t heroForceMode = 0;
  float initialMass = 500;
  float initialScale = 1;
  float deltaScale = 0.02f;
  float deltaMass = 0;
  float heroCarSpawnInterval = 1;
  float powerUpExplosionPower = 2000000, powerUpExplosionRadius = 10, powerUpLift = 30;
  float mergeExplosionPower = 1000, mergeExplosionRadius = 3, mergeUpLift = 10;
  float levelBuildingExplosionPower = 200, levelBuildingExplosionRadius = 5, levelBuildingUpLift = 10;
  float kickAllCarsExplosionPower = 2000000, kickAllCarsExplosionRadius = 10, kickAllCarsUpLift = 30;
  float redCarsExplosionPower = 2000000, redCarsExplosionRadius = 10, redCarsUpLift = 30;
  float highestHeight = 10;
  float finalTime = 1;  // 0.8 - 1
  float accelerateT = 0.0005f;
  float maxT = 0.02f;
  float initialBezierMass = 1000;
  float arriveProbability = 0.1f;  // 0 - 1
  float basePercent = 0.3f;        // 0 - 1
  float realCarRadius = 0.56f;

  void Reflect(runtime::Fields& f) override;
};

}  // namespace GameLogic
