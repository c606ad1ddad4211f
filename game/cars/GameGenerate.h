#pragma once
// GameGenerate: the spawner on the board root. It owns the spawn points (copies of the current
// chunk's points) and the five car builders, fills the board at the start of every level and turns
// a launched hero car into an enemy car.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/cars/BaseGenerate.h"
#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace runtime {
class GameObject;
class Transform;
}  // namespace runtime

namespace GameLogic {

class CarSingleLevel;
class HeroGenerate;
class MergeEnemyGenerate;
class RushCarGenerate;

class GameGenerate final : public runtime::Component {
public:
  GameGenerate();
  ~GameGenerate() override;

  std::vector<runtime::Ref<runtime::Transform>> spawnPoints;
  runtime::Ref<runtime::Transform> heroSpawnTrans;
  std::unique_ptr<GameLogic::SingleEnemyGenerate> SingleEnemyGenerate;
  std::unique_ptr<MergeEnemyGenerate> MergedEnemyGenerate;
  std::unique_ptr<GameLogic::HeroGenerate> HeroGenerate;
  std::unique_ptr<GameLogic::RushCarGenerate> RushCarGenerate;
  std::unique_ptr<GameLogic::EnemiesGenerate> EnemiesGenerate;

  void init();
  void StartGame();
  // The stored board placed whole, in this frame (a new car skin: the street never stands empty).
  void PlaceStoredBoardAtOnce();
  void initSpawnPoints();
  std::vector<runtime::Ref<runtime::Transform>> GenerateEnemySpawnPoints(CarSingleLevel& level,
                                                                          runtime::Transform& goEnemySpawnPoints);
  runtime::Transform* GenerateHeroSpawnPoint(CarSingleLevel& level, runtime::Transform& goHeroSpawnPoint);
  runtime::Transform* GetHeroSpawnPointTransform() const { return heroSpawnTrans.Get(); }
  const std::vector<runtime::Ref<runtime::Transform>>& GetEnemySpawnPos() const { return spawnPoints; }
  void HeroToEnemy(runtime::GameObject& goHeroCar, int32_t carNumber);
  // True while a filling routine still has cars of the snapshot to place.
  bool IsFilling() const { return _filling > 0; }

private:
  friend class EnemiesGenerate;
  int _filling = 0;
};

}  // namespace GameLogic
