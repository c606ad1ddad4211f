/*
 * Replaces the current hero when the rules allow it, then assembles the new car, sets its sideways
 * limits and slides it up to the start line. The car is registered with the manager before the
 * slide and stays in the appearing state until the sequence ends, when it becomes waiting and the
 * start line is shown. The sequence is kept as a member so that the next spawn can stop a slide
 * whose car is being removed.
 */
#include "game/cars/HeroGenerate.h"

#include <string>

#include "game/board/Game.h"
#include "game/board/GameConfig.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/cars/CarUtil.h"
#include "game/cars/ColliderState.h"
#include "game/cars/EnemyCarNum.h"
#include "game/cars/GameGenerate.h"
#include "game/cars/HeroCar.h"
#include "game/cars/TransformUtil.h"
#include "runtime/core/Core.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/services/Random.h"

namespace GameLogic {

int32_t HeroGenerate::GetRandomCarNumber() const {
  const auto* numbers = QuaroGameLogicManager::Instance().CarNumberManager.get();
  if (!numbers || numbers->WeightedCarNumberIndexPool.empty()) {
    runtime::Log::Error("HeroGenerate: the hero pool is empty; the hero car carries 4");
    return 4;
  }
  const auto& pool = numbers->WeightedCarNumberIndexPool;
  // The pool is weighted by repetition: each entry is equally likely, so a number listed three
  // times is drawn three times as often as one listed once. The pool's size is the excluded upper
  // bound.
  return pool[runtime::Random::Global().Range(0, static_cast<int>(pool.size()))];
}

void HeroGenerate::SetHeroCarTextureByRandomHeroCarNumber(runtime::GameObject& car, int32_t& carNumber) const {
  carNumber = GetRandomCarNumber();
  SetCarTextureByTextureIndex(car, GetTexureIndexByCarNumber(carNumber));
}

void HeroGenerate::spawn(HeroCarType carType) {
  auto& logic = QuaroGameLogicManager::Instance();
  Game* game = logic.Game.Get();
  if (!game || !game->HeroContainer) return;
  if (HeroCar* old = logic.HeroCar.Get()) {
    // A red car is kept whatever type is asked for, even while it waits.
    if (old->carType == carType || !old->IsWaiting() || old->IsRedCar()) return;
  }
  for (runtime::Transform* c : std::vector<runtime::Transform*>(game->HeroContainer->Children())) {
    c->SetParent(nullptr, false);
    runtime::Destroy(&c->gameObject());
  }
  logic.HeroCar = nullptr;
  // The old slide is stopped before a new car is built, so it no longer drives a car that is on
  // its way out.
  if (_appearingSeq) _appearingSeq.Kill();
  _appearingSeq = {};

  runtime::GameObject* car = logic.GetHeroPrefabByCarType(carType);
  if (!car) return;
  car->transform().SetParent(game->HeroContainer.Get(), true);
  car->transform().SetLocalRotation(glm::quat(1, 0, 0, 0));
  if (auto* rb = car->GetComponent<runtime::Rigidbody>()) rb->SetUseGravity(false);
  auto* root = car->GetComponent<runtime::BoxCollider>();
  if (root) root->SetTrigger(true);

  // Must come before SaveColliderState(), which does nothing when the car has no ColliderState.
  car->AddComponent<ColliderState>();
  auto& hero = car->AddComponent<HeroCar>();
  logic.HeroCar = &hero;
  hero.SaveColliderState();
  hero.init(carType);
  Utils::TransformUtil::SetLayerName(*car, GameLayerEnum::HERO_CAR);

  if (carType == HeroCarType::normalCar) {
    int32_t number = 0;
    SetHeroCarTextureByRandomHeroCarNumber(*car, number);
    car->SetName("hero_" + std::string(HeroCarTypeName(carType)) + "_" + std::to_string(number));
    hero.CarNumber = number;
    auto& labels = car->AddComponent<EnemyCarNum>();
    labels.Init();
    labels.SetCarNumber(number);
    SetEnemyScaleAndMass(*car, number);
    Utils::CarUtil::AddCarEffect(car, Utils::CarUtil::kCarSmoke, true);
  }

  // Measured after the number has set the car's scale, so the width is the final one. With limits
  // of -10 and 10 and a width of 4, the car's centre is kept within -8 and 8, and HeroCar takes
  // off its small offset on top, giving -7.9 and 7.9.
  const float w = (root ? root->size().x : 1.0f) * car->transform().localScale().x;
  if (logic.GameData)
    hero.setLeftOrRightMostValue(logic.GameData->LeftMostPosX + w * 0.5f, logic.GameData->RightMostPosX - w * 0.5f);

  runtime::Transform* spot = logic.GameGenerate ? logic.GameGenerate->heroSpawnTrans.Get() : nullptr;
  const glm::vec3 spotPos = spot ? spot->localPosition() : glm::vec3(0.0f);
  // Starts 2 units behind the spot along z; the tween below changes only z, so x and y must
  // already be right here.
  car->transform().SetLocalPosition(spotPos - glm::vec3(0, 0, 2));
  hero.SetCurState(HeroState::appearing);

  const float interval = logic.GameConfig ? logic.GameConfig->heroCarSpawnInterval : 1.0f;
  runtime::Ref<HeroCar> heroRef(&hero);
  _appearingSeq = runtime::Tweens::NewSequence();
  _appearingSeq.Append(runtime::Tweens::LocalMoveAxis(car->transform(), 2, spotPos.z, interval).SetEase(runtime::Ease::OutSine));
  // The car may be removed while it slides, so the callback holds a Ref and does nothing once the
  // car is gone.
  _appearingSeq.AppendCallback([heroRef] {
    if (!heroRef) return;
    heroRef->SetCurState(HeroState::waiting);
    QuaroGameLogicManager::Instance().SetStartLineVisible(true);
  });
}

}  // namespace GameLogic
