#pragma once
// QuaroScreens: the board's calls into the HUD and the screens, answered by the UI scene's
// panels. A call that needs the HUD while it is not open does nothing (and answers false).
#include "game/board/BoardScreens.h"

class QuaroScreens final : public GameLogic::BoardScreens {
public:
  void RefreshCarCount(int32_t count) override;
  void RefreshCarTarget() override;
  void RefreshCar2048() override;
  void RefreshPlayerLevel() override;
  bool RefreshLuckyDrawRedPoint(bool isPop) override;
  void PanelRefresh() override;
  void CarRun(GameLogic::HeroCarType carType) override;
  void CoinCarMerged(int32_t coin, const glm::vec3& coinWorldPosition) override;
  void FlyMergeGold() override;
  bool Car2048CountScreenPoint(glm::vec2& screenPoint) override;

  bool IsMergeRewardOpen() override;
  bool IsPassLevelSuccessOpen() override;
  bool IsLuckyDrawOpen() override;
  void OpenPassLevelSuccess() override;
  void OpenPassLevelFail() override;
  void OpenMergeReward(std::shared_ptr<MergeRewardQuaroS2C> answer) override;
  void OpenAppraise() override;
  void QueueAction(std::function<void()> action) override;
  void SetMask(bool on) override;
};

// Points the screens' board links at the game logic manager.
void ConnectBoardLinks();
