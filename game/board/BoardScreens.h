#pragma once
// BoardScreens: every call the board makes into the HUD and the screens. The board sits below the
// screens and never includes them: the shell sets the real implementation (made by the screens)
// with QuaroGameLogicManager::SetScreens. Until then the default below writes one development
// line per call and does nothing, so the board plays without a HUD.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "game/cars/HeroCarType.h"

class MergeRewardQuaroS2C;

namespace GameLogic {

class BoardScreens {
public:
  virtual ~BoardScreens() = default;

  // --- main HUD ---
  // The number of cars on the street changed.
  virtual void RefreshCarCount(int32_t count);
  // The record's largest number changed: the target shown moves on.
  virtual void RefreshCarTarget();
  virtual void RefreshCar2048();
  virtual void RefreshPlayerLevel();
  // Opens the lucky draw when a draw is available, isPop is set and neither the level-success
  // nor the merge-reward screen is open; true when it opened it.
  virtual bool RefreshLuckyDrawRedPoint(bool isPop);
  // The whole HUD again (after a level change or a continue).
  virtual void PanelRefresh();
  // A hero car was launched: takes a bomb or double car from the stock, hides the start line,
  // plays "Car_Go".
  virtual void CarRun(HeroCarType carType);
  // A coin car was merged or blown up: pays `coin` and flies coin icons from that world point.
  virtual void CoinCarMerged(int32_t coin, const glm::vec3& coinWorldPosition);
  // The direct merge reward was credited: 8 cash icons fly from the HUD.
  virtual void FlyMergeGold();
  // Screen point (pixels, bottom-left origin) of the HUD's 2048 counter, which the 2048 show flies
  // into; false without a HUD.
  virtual bool Car2048CountScreenPoint(glm::vec2& screenPoint);

  // --- screens ---
  virtual bool IsMergeRewardOpen();
  virtual bool IsPassLevelSuccessOpen();
  virtual bool IsLuckyDrawOpen();
  // The level-up screen (PassLevelSuccessQuaroPanel).
  virtual void OpenPassLevelSuccess();
  // The level-fail screen (PassLevelFailQuaroPanel). The board itself runs the 2 s watch after
  // the car count reached "defaulCarsCount"; its continue button calls
  // UserQuaroManager::PassLevelFailed() and then QuaroGameLogicManager::LevelFailed().
  virtual void OpenPassLevelFail();
  // The merge-reward screen with the server's answer.
  virtual void OpenMergeReward(std::shared_ptr<MergeRewardQuaroS2C> answer);
  // The rating screen (AppraiseQuaroPanel).
  virtual void OpenAppraise();
  // Appends to UIQuaroManager.ActionList (run when the open screen closes).
  virtual void QueueAction(std::function<void()> action);
  // UIQuaroManager.SetMask(on, -1, ""): the input mask raised until released.
  virtual void SetMask(bool on);

protected:
  // The one development line of the default implementation.
  static void NotWired(const std::string& what);
};

}  // namespace GameLogic
