/*
 * Tests both the type and the event record of the current screens, so repeated calls leave the tap
 * alone and nothing is counted twice.
 */
#include "game/autoplay/BoardTap.h"

#include "game/board/QuaroGameLogicManager.h"

namespace autoplay {

void BoardTap::Ensure(const std::shared_ptr<BoardEvents>& events) {
  auto& logic = GameLogic::QuaroGameLogicManager::Instance();
  auto current = logic.SharedScreens();
  if (auto* tap = dynamic_cast<BoardTap*>(current.get()); tap && tap->_events == events) return;
  logic.SetScreens(std::make_shared<BoardTap>(std::move(current), events));
}

}  // namespace autoplay
