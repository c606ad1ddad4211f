#pragma once
// BaseGenerate: what every car builder knows: how a car looks and weighs for its number.
// SingleEnemyGenerate builds one enemy car from a saved car record; EnemiesGenerate fills the
// board one car every 0.1 s.
#include <cstdint>

#include "game/records/EnemyKeyInfo.h"
#include "runtime/core/Ref.h"
#include "runtime/routine/Routine.h"

namespace runtime {
class GameObject;
}

namespace GameLogic {

class GameGenerate;

class BaseGenerate {
public:
  virtual ~BaseGenerate() = default;
  int32_t GetTexureIndexByCarNumber(int32_t carNumber) const;
  // Every mesh of the car and its active descendants except glass and labels gets the texture
  // "Texture/Cars/<index + 1>" on its own material.
  void SetCarTextureByTextureIndex(runtime::GameObject& car, int32_t textureIndex) const;
  // Mass initialMass + deltaMass x rank, scale initialScale + deltaScale x rank (rank -1 off the
  // ladder).
  void SetEnemyScaleAndMass(runtime::GameObject& enemy, int32_t carNumber) const;
};

class SingleEnemyGenerate : public BaseGenerate {
public:
  // The new car under the enemy container, or none (logged) when its number is off the ladder.
  runtime::GameObject* Spawn(const EnemyKeyInfo& info);
};

class EnemiesGenerate : public BaseGenerate {
public:
  explicit EnemiesGenerate(SingleEnemyGenerate& single) : singleEnemyGenerate(&single) {}
  SingleEnemyGenerate* singleEnemyGenerate;
  // The staged routine that places the snapshot, one car every 0.1 s.
  static runtime::Routine SpawnEnemySequencely(runtime::Ref<GameGenerate> owner);
  static constexpr float kSpawnInterval = 0.1f;
};

}  // namespace GameLogic
