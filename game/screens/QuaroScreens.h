#pragma once
// QuaroScreens: hears what the board tells the HUD and the screens, and answers it with the UI
// scene's panels. An event for the HUD while it is not open does nothing (a query answers false).
#include "game/board/BoardEvents.h"

class QuaroScreens final : public GameLogic::BoardEvents {
public:
  void CarCountChanged(int32_t count) override;
  void CarTargetChanged() override;
  void Car2048CountChanged() override;
  void ExperienceChanged() override;
  bool OfferLuckyDraw(bool mayOpen) override;
  void BoardRefreshed() override;
  void HeroLaunched(GameLogic::HeroCarType carType) override;
  void CoinCarMerged(int32_t coin, const glm::vec3& coinWorldPosition) override;
  void MergeCashCredited() override;

  void PlayerLevelUp() override;
  void StreetFull() override;
  void MergeRewardOffered(std::shared_ptr<MergeRewardQuaroS2C> answer) override;
  void AppraiseDue() override;
  void InputHeld(bool on) override;

  bool MergeCountHeld() override;
  bool LevelFailShown() override;
  bool Car2048CountScreenPoint(glm::vec2& screenPoint) override;
};
