/*
 * Sends a special car down the street at the end of a level and completes the level when the
 * camera has followed it. Spawn replaces any earlier rush car, places the new one and attaches
 * PassLevelRushCar, whose Init waits briefly before RunRush starts the two moves. On the way,
 * trigger contacts set off the building and scatter the street cars, once each.
 */
#include "game/cars/RushCarGenerate.h"

#include <string>

#include "game/base/TimeUtil.h"
#include "game/board/Game.h"
#include "game/board/GameConfig.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/cars/CarUtil.h"
#include "game/cars/GameGenerate.h"
#include "game/platform/AudioQuaroManager.h"
#include "game/platform/SdkManager.h"
#include "runtime/core/Core.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/tween/Tween.h"

namespace GameLogic {

void RushCarGenerate::Spawn() {
  auto& logic = QuaroGameLogicManager::Instance();
  Game* game = logic.Game.Get();
  if (!game || !game->RushCarContainer) return;
  for (runtime::Transform* c : std::vector<runtime::Transform*>(game->RushCarContainer->Children())) {
    c->SetParent(nullptr, false);
    runtime::Destroy(&c->gameObject());
  }
  runtime::GameObject* car = logic.GetHeroPrefabByCarType(HeroCarType::rushCar);
  if (!car) return;
  car->transform().SetParent(game->RushCarContainer.Get(), true);
  // The local position is copied as it is, so the car starts on the hero's point only while
  // RushCarContainer and the hero point's parent share the same frame.
  if (logic.GameGenerate && logic.GameGenerate->heroSpawnTrans)
    car->transform().SetLocalPosition(logic.GameGenerate->heroSpawnTrans->localPosition());
  // glm takes w first, so this is the identity rotation.
  car->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
  car->SetName("rushCar");
  const int layer = runtime::Layers::NameToLayer(GameLayerEnum::RUSH_CAR);
  // A negative index means the layer name is unknown; the car then keeps the layer it came with.
  if (layer >= 0) car->SetLayer(layer);
  auto& rush = car->AddComponent<PassLevelRushCar>();
  // As a trigger the root box reports contacts without being stopped by them.
  if (auto* root = car->GetComponent<runtime::BoxCollider>()) root->SetTrigger(true);
  rush.Init();
}

void PassLevelRushCar::Init() {
  runtime::Ref<PassLevelRushCar> self(this);
  TimeUtil::Instance().DelayCallback(kStartDelay, [self] {
    if (self) self->RunRush();
  });
  SdkManager::Instance().Vibrate();
}

runtime::Transform* PassLevelRushCar::getRushEndPoint() const {
  const auto& logic = QuaroGameLogicManager::Instance();
  return logic.Game ? logic.Game->RushEndPoint.Get() : nullptr;
}

// The level is completed by the end of the camera's move, not the car's, so completion depends on
// both RushEndPoint and GameCamera being present.
void PassLevelRushCar::RunRush() {
  AudioQuaroManager::Instance().PlayAudio("Car_Rush");
  _curState = RushCarState::Running;
  runtime::Transform* end = getRushEndPoint();
  if (!end) {
    runtime::Log::Error("dont find RushEndPoint");
    return;
  }
  auto& logic = QuaroGameLogicManager::Instance();
  const float Z = end->position().z;
  runtime::Tweens::MoveAxis(transform(), 2, Z, kRunTime).SetEase(runtime::Ease::OutQuart);
  runtime::Camera* camera = logic.Game ? logic.Game->GameCamera.Get() : nullptr;
  if (!camera) return;
  // Keeps the camera's present distance from the car: with the car at z = 2, the camera at z = -6
  // and the end at 100, the camera goes to 100 - 8 = 92.
  const float cameraZ = Z + (camera->transform().position().z - transform().position().z);
  const float delay = logic.GameConfig ? logic.GameConfig->delayCameraTime : 0.0f;
  runtime::Tweens::MoveAxis(camera->transform(), 2, cameraZ, kRunTime)
      .SetEase(runtime::Ease::OutQuart)
      .SetDelay(delay)
      .OnComplete([] { QuaroGameLogicManager::Instance().LevelCompleted(); });
}

void PassLevelRushCar::OnTriggerEnter(runtime::Collider& other) {
  const std::string& name = other.gameObject().name();
  auto& logic = QuaroGameLogicManager::Instance();
  if (name.find("collider_level_building") != std::string::npos) {
    // Only the first building contact counts, so further building colliders do not trigger it
    // again.
    if (_isTrigger) return;
    _isTrigger = true;
    if (logic.Game)
      if (CarSingleLevel* level = logic.Game->CurrentCarSingleLevel()) level->OnTriggeredRushCar(transform().position());
    SdkManager::Instance().Vibrate();
  } else if (name.find("car_body") != std::string::npos) {
    // One blast pushes the street cars, however many bodies the rush car then passes through.
    if (_isEnemyTriggered) return;
    _isEnemyTriggered = true;
    Utils::ForceUtil::AddExplosionForce(transform().position(), ExplosionForceType::kickAllCars);
  }
}

}  // namespace GameLogic
