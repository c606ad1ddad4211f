/*
 * Keeps the board's current listener when it is already a tap writing to the same counts, and
 * wraps it in a new tap otherwise.
 */
#include "game/autoplay/BoardTap.h"

#include "game/board/QuaroGameLogicManager.h"

namespace autoplay {

void BoardTap::Ensure(const std::shared_ptr<BoardCounts>& counts) {
  auto& logic = GameLogic::QuaroGameLogicManager::Instance();
  auto current = logic.SharedEvents();
  if (auto* tap = dynamic_cast<BoardTap*>(current.get()); tap && tap->_counts == counts) return;
  logic.SetEvents(std::make_shared<BoardTap>(std::move(current), counts));
}

}  // namespace autoplay
