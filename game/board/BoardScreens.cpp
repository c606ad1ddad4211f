/*
 * Stands in for the HUD and screens with answers that let the board carry on: notifications only
 * write a development line, questions answer false, and a queued action is run on the spot. A
 * method that an implementation does not override keeps the behaviour given here.
 */
#include "game/board/BoardScreens.h"

#include <string>

#include "runtime/core/Log.h"

namespace GameLogic {

void BoardScreens::NotWired(const std::string& what) { runtime::Log::Dev("board -> screens: " + what + " (no screens yet)"); }

void BoardScreens::RefreshCarCount(int32_t count) { NotWired("RefreshCarCount " + std::to_string(count)); }
void BoardScreens::RefreshCarTarget() { NotWired("RefreshCarTarget"); }
void BoardScreens::RefreshCar2048() { NotWired("RefreshCar2048"); }
void BoardScreens::RefreshPlayerLevel() { NotWired("RefreshPlayerLevel"); }
// False tells the caller that no lucky draw was opened, whatever isPop asks for.
bool BoardScreens::RefreshLuckyDrawRedPoint(bool) {
  NotWired("RefreshLuckyDrawRedPoint");
  return false;
}
void BoardScreens::PanelRefresh() { NotWired("PanelRefresh"); }
void BoardScreens::CarRun(HeroCarType carType) { NotWired("CarRun " + std::string(HeroCarTypeName(carType))); }
void BoardScreens::CoinCarMerged(int32_t coin, const glm::vec3&) { NotWired("CoinCarMerged " + std::to_string(coin)); }
void BoardScreens::FlyMergeGold() { NotWired("FlyMergeGold"); }
// The point is left unwritten, so a caller may use it only after a true result.
bool BoardScreens::Car2048CountScreenPoint(glm::vec2&) { return false; }
bool BoardScreens::IsMergeRewardOpen() { return false; }
bool BoardScreens::IsPassLevelSuccessOpen() { return false; }
bool BoardScreens::IsLuckyDrawOpen() { return false; }
void BoardScreens::OpenPassLevelSuccess() { NotWired("OpenPassLevelSuccess"); }
void BoardScreens::OpenPassLevelFail() { NotWired("OpenPassLevelFail"); }
void BoardScreens::OpenMergeReward(std::shared_ptr<MergeRewardQuaroS2C>) { NotWired("OpenMergeReward"); }
void BoardScreens::OpenAppraise() { NotWired("OpenAppraise"); }
void BoardScreens::QueueAction(std::function<void()> action) {
  // Nothing is open that could run it later: it runs now.
  NotWired("QueueAction");
  // The action runs before this call returns, so the caller's state must be ready for it; an empty
  // function is skipped, since calling it would throw.
  if (action) action();
}
void BoardScreens::SetMask(bool on) { NotWired(on ? "SetMask on" : "SetMask off"); }

}  // namespace GameLogic
