/*
 * Answers the board's events when no screens take them. Notifications go through NotHeard, which
 * writes the event's name, and for some its value, to the development log; questions are answered
 * false, so the board gets a definite reply. No state is kept, so calls may come in any order.
 */
#include "game/board/BoardEvents.h"

#include <string>

#include "runtime/core/Log.h"

namespace GameLogic {

void BoardEvents::NotHeard(const std::string& what) { runtime::Log::Dev("board -> screens: " + what + " (no screens yet)"); }

void BoardEvents::CarCountChanged(int32_t count) { NotHeard("CarCountChanged " + std::to_string(count)); }
void BoardEvents::CarTargetChanged() { NotHeard("CarTargetChanged"); }
void BoardEvents::Car2048CountChanged() { NotHeard("Car2048CountChanged"); }
void BoardEvents::ExperienceChanged() { NotHeard("ExperienceChanged"); }
// The offer is logged and declined whatever the argument.
bool BoardEvents::OfferLuckyDraw(bool) {
  NotHeard("OfferLuckyDraw");
  return false;
}
void BoardEvents::BoardRefreshed() { NotHeard("BoardRefreshed"); }
void BoardEvents::HeroLaunched(HeroCarType carType) { NotHeard("HeroLaunched " + std::string(HeroCarTypeName(carType))); }
void BoardEvents::CoinCarMerged(int32_t coin, const glm::vec3&) { NotHeard("CoinCarMerged " + std::to_string(coin)); }
void BoardEvents::MergeCashCredited() { NotHeard("MergeCashCredited"); }
void BoardEvents::PlayerLevelUp() { NotHeard("PlayerLevelUp"); }
void BoardEvents::StreetFull() { NotHeard("StreetFull"); }
void BoardEvents::MergeRewardOffered(std::shared_ptr<MergeRewardQuaroS2C>) { NotHeard("MergeRewardOffered"); }
void BoardEvents::AppraiseDue() { NotHeard("AppraiseDue"); }
void BoardEvents::InputHeld(bool on) { NotHeard(on ? "InputHeld on" : "InputHeld off"); }
bool BoardEvents::MergeCountHeld() { return false; }
bool BoardEvents::LevelFailShown() { return false; }
// The point is left unwritten, so a caller must check the result before using it.
bool BoardEvents::Car2048CountScreenPoint(glm::vec2&) { return false; }

}  // namespace GameLogic
