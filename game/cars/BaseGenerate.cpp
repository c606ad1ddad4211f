/*
 * Builds enemy cars from saved records and places them on the board one after another.
 * SpawnEnemySequencely walks the player record's list and hands each entry to Spawn, which takes a
 * template instance, places it, checks its number, then gives it the look, weight and components
 * that EnemyCar and EnemyCarNum work with. Config, number ladder, containers and record all come
 * from the QuaroGameLogicManager singleton, and several of them may be absent, so they are tested
 * at the point of use.
 */
#include "game/cars/BaseGenerate.h"

#include <string>

#include "game/board/Game.h"
#include "game/board/GameConfig.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/cars/BezierCurve.h"
#include "game/cars/ColliderState.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/EnemyCarNum.h"
#include "game/cars/GameGenerate.h"
#include "game/cars/TransformUtil.h"
#include "game/platform/ResourceQuaroManager.h"
#include "runtime/core/Core.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/Material.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/Texture.h"

namespace GameLogic {

int32_t BaseGenerate::GetTexureIndexByCarNumber(int32_t carNumber) const {
  const auto* numbers = QuaroGameLogicManager::Instance().CarNumberManager.get();
  return numbers ? numbers->GetTextureIndexByCarNumber(carNumber) : -1;
}

namespace {
// An inactive node ends the walk for its whole branch. A node named "car_glass" or "Value" keeps
// its own materials, but its children are still visited.
void Paint(runtime::Transform& t, const std::shared_ptr<runtime::Texture>& texture) {
  if (!t.gameObject().activeSelf()) return;
  const std::string& name = t.gameObject().name();
  if (name != "car_glass" && name != "Value") {
    for (runtime::MeshRenderer* r : t.gameObject().GetComponents<runtime::MeshRenderer>())
      r->material()->SetTexture("_MainTex", texture);
  }
  for (runtime::Transform* c : t.Children()) Paint(*c, texture);
}
}  // namespace

void BaseGenerate::SetCarTextureByTextureIndex(runtime::GameObject& car, int32_t textureIndex) const {
  // Texture names count from 1 while indices count from 0: index 3 loads "Texture/Cars/4". An
  // unknown number arrives here as -1 and asks for "Texture/Cars/0"; when nothing loads, the car
  // keeps its present materials.
  auto texture = ResourceQuaroManager::Instance().GetTexture("Texture/Cars/" + std::to_string(textureIndex + 1));
  if (!texture) return;
  Paint(car.transform(), texture);
}

void BaseGenerate::SetEnemyScaleAndMass(runtime::GameObject& enemy, int32_t carNumber) const {
  auto& logic = QuaroGameLogicManager::Instance();
  static const GameConfig kDefaults;
  const GameConfig& cfg = logic.GameConfig ? *logic.GameConfig : kDefaults;
  // Without a number manager the rank is -1, the same as for a number off the ladder, so mass and
  // scale then lie one delta below their initial values.
  const int32_t r = logic.CarNumberManager ? logic.CarNumberManager->GetCarNumberRankByCarNumber(carNumber) : -1;
  if (auto* rb = enemy.GetComponent<runtime::Rigidbody>()) rb->SetMass(cfg.initialMass + cfg.deltaMass * r);
  enemy.transform().SetLocalScale(glm::vec3(cfg.initialScale + cfg.deltaScale * r));
}

runtime::GameObject* SingleEnemyGenerate::Spawn(const EnemyKeyInfo& info) {
  auto& logic = QuaroGameLogicManager::Instance();
  const HeroCarType type = info.IsRedCar ? HeroCarType::redCar : HeroCarType::normalCar;
  runtime::GameObject* car = logic.GetHeroPrefabByCarType(type);
  if (!car) return nullptr;
  if (logic.Game && logic.Game->EnemyContainer) car->transform().SetParent(logic.Game->EnemyContainer.Get(), true);
  Utils::TransformUtil::SetLayerName(*car, GameLayerEnum::CARS);
  car->transform().SetLocalPosition(info.Trans.localPosition);
  car->transform().SetLocalRotation(info.Trans.localRotation);
  car->transform().SetLocalScale(info.Trans.localScale);
  // A rank below 0 means the number is not on the ladder. Testing it here keeps
  // SetEnemyScaleAndMass from working with rank -1 for a spawned car.
  if (!logic.CarNumberManager || logic.CarNumberManager->GetCarNumberRankByCarNumber(info.CarNumber) < 0) {
    runtime::Log::Error(" Error Car Number : " + std::to_string(info.CarNumber));
    // The template instance goes again: a car without a number would never merge.
    car->transform().SetParent(nullptr, false);
    runtime::Destroy(car);
    return nullptr;
  }
  SetCarTextureByTextureIndex(*car, GetTexureIndexByCarNumber(info.CarNumber));
  // Runs after the saved local scale was applied, so the scale that stays is the one derived from
  // the rank.
  SetEnemyScaleAndMass(*car, info.CarNumber);
  // EnemyCar::OnCollisionEnter looks for "enemy_" in the other node's name before it considers a
  // merge; a car named without it would never be merged with.
  car->SetName("enemy_" + std::string(HeroCarTypeName(type)) + "_" + std::to_string(info.CarNumber));
  car->AddComponent<ColliderState>();
  auto& enemy = car->AddComponent<EnemyCar>();
  enemy.curState = EnemyCarState::Normal;
  enemy.CarNumber = info.CarNumber;
  enemy.IsRedCar = info.IsRedCar;
  auto& box = car->AddComponent<runtime::BoxCollider>();
  // On a template with no box of its own, the lookup can return the box just added, hence the
  // comparison. Otherwise the trigger box takes the centre and size of the existing one.
  if (auto* root = car->GetComponent<runtime::BoxCollider>(); root && root != &box) {
    box.SetCenter(root->center());
    box.SetSize(root->size());
  }
  box.SetTrigger(true);
  auto& labels = car->AddComponent<EnemyCarNum>();
  // Init collects the six labels that SetCarNumber writes to, so it has to come first.
  labels.Init();
  labels.SetCarNumber(info.CarNumber);
  car->AddComponent<BezierCurveNoTransformPoint>();
  if (info.IsCoinCar) enemy.SetCoinCar();
  return car;
}

runtime::Routine EnemiesGenerate::SpawnEnemySequencely(runtime::Ref<GameGenerate> owner) {
  struct Done {
    runtime::Ref<GameGenerate> owner;
    // The destructor lowers the owner's _filling count on every way out of the routine, early
    // returns included. The owner may be gone by then, so the reference is tested.
    ~Done() {
      if (owner) --owner->_filling;
    }
  } done{owner};
  // Nothing is held across a wait: the snapshot is the player record's list, and the record may
  // be replaced while the board is being placed, so each step reads it afresh.
  auto snapshot = []() -> std::vector<EnemyKeyInfo>* {
    auto& logic = QuaroGameLogicManager::Instance();
    return logic.GameData ? logic.GameData->EnemyKeyInfoList() : nullptr;
  };
  auto& logic = QuaroGameLogicManager::Instance();
  if (!logic.GameData) co_return;
  const auto* list = snapshot();
  if (!list || list->empty()) logic.GameData->InitEnemyKeyInfoList();
  // The length is read again before each car: the list is the record's and may be refilled.
  for (std::size_t i = 0;; ++i) {
    list = snapshot();
    if (!list || i >= list->size()) break;
    // The wait comes before each car, the first included: the third car appears after about 0.3 s.
    // List and owner are tested again afterwards because either may have changed meanwhile.
    co_await runtime::WaitForSeconds{kSpawnInterval};
    list = snapshot();
    if (!list || i >= list->size() || !owner || !owner->SingleEnemyGenerate) break;
    // A copy, so Spawn does not depend on the list staying in place while it runs.
    const EnemyKeyInfo info = (*list)[i];
    owner->SingleEnemyGenerate->Spawn(info);
  }
}

}  // namespace GameLogic
