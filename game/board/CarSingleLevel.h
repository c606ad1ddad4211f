#pragma once
// CarSingleLevel: one street chunk: roads, decorations, the level building (whole and breakable),
// the car spawn points and the invisible walls that keep the cars on the street.
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "runtime/core/Ref.h"

namespace runtime {
class BoxCollider;
class GameObject;
class Transform;
}  // namespace runtime

namespace GameLogic {

class CarSingleLevel {
public:
  runtime::Ref<runtime::GameObject> goLevel;
  runtime::Ref<runtime::Transform> goDecorativeObjects;
  runtime::Ref<runtime::Transform> goSpawnPoints;
  runtime::Ref<runtime::Transform> goMeshContainer;
  runtime::Ref<runtime::Transform> goColliderContainer;
  runtime::Ref<runtime::Transform> goRoads;
  runtime::Ref<runtime::Transform> goLevelBuildingContainer;
  runtime::Ref<runtime::Transform> goStaticLevelBuildingContainer;
  runtime::Ref<runtime::GameObject> goLevelBuilding;
  runtime::Ref<runtime::GameObject> goStaticLevelBuilding;
  runtime::Ref<runtime::Transform> goBlocks;
  runtime::Ref<runtime::BoxCollider> collider_block_left;
  runtime::Ref<runtime::BoxCollider> collider_block_right;
  runtime::Ref<runtime::BoxCollider> ColliderBlockFront;
  runtime::Ref<runtime::BoxCollider> collider_block_back;
  std::vector<runtime::Ref<runtime::Transform>> EnemySpawnPoints;
  runtime::Ref<runtime::Transform> HeroSpawnPoint;

  // Finds the chunk's nodes (logging what is missing), builds its content for the current scene
  // skin and puts the front wall on the layer "control_area".
  CarSingleLevel(runtime::GameObject* goLevel, int32_t level);

  int32_t GameLevel() const { return gameLevel; }
  // Renumbers the chunk: the node becomes "GameLevel" followed by the number.
  void SetGameLevel(int32_t level);
  // True when every node the chunk needs was found.
  bool IsComplete() const { return _complete; }

  void SceneChanged();
  void SetLevelBuilding(bool enableStatic);
  void OnTriggeredRushCar(const glm::vec3& rushCarPos);
  void SetColliders(bool value);
  void ShowLevelBuildExplosion(const glm::vec3& pos);
  void RecoverLevelBuilding();
  // The car's world z lies between the front and back walls (both included).
  bool IsInGame(const runtime::Transform& enemyCarTrans) const;

  void initDecorativeObjects();
  void InitLevelBuilding();
  void InitCarRoads();
  void InitStartLine();
  void InitCarSpawnPoints();

private:
  int32_t gameLevel = 0;
  bool _complete = false;
};

}  // namespace GameLogic
