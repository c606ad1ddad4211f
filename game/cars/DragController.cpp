/*
 * Drives the hero car from waiting through ready to running as the finger presses, moves and
 * lifts. The event handlers only pass the screen point to the public steps, which look the hero up
 * afresh on each call and do nothing without one.
 */
#include "game/cars/DragController.h"

#include "game/board/Game.h"
#include "game/board/QuaroGameLogicManager.h"
#include "game/cars/HeroCar.h"
#include "runtime/physics/Physics.h"
#include "runtime/render/Camera.h"

namespace GameLogic {

void DragController::FollowFinger(const glm::vec2& screen) {
  auto& logic = QuaroGameLogicManager::Instance();
  HeroCar* hero = logic.HeroCar.Get();
  runtime::Camera* camera = logic.Game ? logic.Game->GameCamera.Get() : nullptr;
  if (!hero || !camera) return;
  runtime::RaycastHit hit;
  // A ray that hits nothing leaves the car where it is.
  if (runtime::Physics::Raycast(camera->ScreenPointToRay(screen), hit)) hero->OnTouchX(hit.point.x);
}

void DragController::PointerDown(const glm::vec2& screen) {
  HeroCar* hero = QuaroGameLogicManager::Instance().HeroCar.Get();
  if (!hero || hero->CurState() != HeroState::waiting) return;
  hero->SetCurState(HeroState::ready);
  FollowFinger(screen);
}

void DragController::Drag(const glm::vec2& screen) {
  HeroCar* hero = QuaroGameLogicManager::Instance().HeroCar.Get();
  if (!hero) return;
  // A finger already down when the car starts waiting takes hold of it here, without a new press.
  if (hero->CurState() == HeroState::waiting) hero->SetCurState(HeroState::ready);
  if (hero->CurState() == HeroState::ready) FollowFinger(screen);
}

void DragController::PointerUp() {
  auto& logic = QuaroGameLogicManager::Instance();
  HeroCar* hero = logic.HeroCar.Get();
  if (!hero || hero->CurState() != HeroState::ready) return;
  // The state leaves ready before Launch, so a second release is turned away by the check above.
  hero->SetCurState(HeroState::running);
  logic.Launch(hero->carType);
}

void DragController::OnPointerDown(runtime::PointerEventData& e) { PointerDown(e.position); }
void DragController::OnDrag(runtime::PointerEventData& e) { Drag(e.position); }
void DragController::OnPointerUp(runtime::PointerEventData&) { PointerUp(); }

}  // namespace GameLogic
