#pragma once
// Game: the component at the root of the board scene. It finds the scene's fixed containers,
// builds the two level chunks and the ground, hands itself and GameConfig to the logic manager
// and forwards the frame tick to it.
#include <cstdint>
#include <memory>
#include <vector>

#include "game/board/CarSingleLevel.h"
#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace runtime {
class Camera;
class GameObject;
class Transform;
}  // namespace runtime

namespace GameLogic {

class Game final : public runtime::Component {
public:
  runtime::Ref<runtime::Camera> GameCamera;
  runtime::Ref<runtime::Transform> HeroContainer;
  runtime::Ref<runtime::Transform> EnemyContainer;
  runtime::Ref<runtime::Transform> RushCarContainer;
  runtime::Ref<runtime::Transform> CoinContainer;
  runtime::Ref<runtime::Transform> StartLineContainer;
  runtime::Ref<runtime::Transform> EffectContainer;
  runtime::Ref<runtime::Transform> GameScene;
  runtime::Ref<runtime::Transform> Levels;
  runtime::Ref<runtime::Transform> Ground;
  runtime::Ref<runtime::Transform> goSpawnPoints;
  runtime::Ref<runtime::Transform> HeroSpawnPoint;
  runtime::Ref<runtime::Transform> EnemySpawnPoints;
  std::vector<std::unique_ptr<CarSingleLevel>> SingleLevelList;
  runtime::Ref<runtime::Transform> RushEndPoint;

  // Start-up stage 6. False (logged) when the scene lacks one of its containers.
  bool Init();
  CarSingleLevel* GetSingleLevel(int32_t gameLevel) const;
  CarSingleLevel* CurrentCarSingleLevel() const;
  CarSingleLevel* NextCarSingleLevel() const;
  // A new scene skin: ground, then both chunks' decorations, buildings, roads and start line.
  void SceneChanged();
  void InitLevels();
  void InitGround();

  void Update() override;

  // The board scene's resource path and the root node's name.
  static constexpr const char* kScenePath = "Scenes/Board";
  static constexpr const char* kRootName = "Game";
};

}  // namespace GameLogic
