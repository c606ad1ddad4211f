#pragma once
// BoardTap: sits between the board and its screens and counts what the board reports (merges,
// coin cars, full streets, launches) before passing every call on unchanged. The built-in player
// puts it in place and puts it back whenever the shell installs new screens.
#include <cstdint>
#include <memory>

#include "game/board/BoardScreens.h"

namespace autoplay {

struct BoardEvents {
  int64_t merges = 0;
  int64_t fails = 0;          // the street filled up and the level-fail screen was asked for
  int64_t launches = 0;
  int64_t coinCars = 0;
  int64_t coinCarCoins = 0;
  int64_t levelUps = 0;       // the level-up screen was asked for
  int64_t mergeOffers = 0;    // the merge-reward screen was asked for
};

class BoardTap final : public GameLogic::BoardScreens {
public:
  BoardTap(std::shared_ptr<GameLogic::BoardScreens> inner, std::shared_ptr<BoardEvents> events)
      : _inner(std::move(inner)), _events(std::move(events)) {}
  const std::shared_ptr<GameLogic::BoardScreens>& inner() const { return _inner; }

  // Puts a tap in front of whatever screens the board uses now, unless one is there already.
  static void Ensure(const std::shared_ptr<BoardEvents>& events);

  void RefreshCarCount(int32_t count) override { _inner->RefreshCarCount(count); }
  void RefreshCarTarget() override { _inner->RefreshCarTarget(); }
  void RefreshCar2048() override { _inner->RefreshCar2048(); }
  // The board asks for this exactly once per merge.
  void RefreshPlayerLevel() override {
    ++_events->merges;
    _inner->RefreshPlayerLevel();
  }
  bool RefreshLuckyDrawRedPoint(bool isPop) override { return _inner->RefreshLuckyDrawRedPoint(isPop); }
  void PanelRefresh() override { _inner->PanelRefresh(); }
  void CarRun(GameLogic::HeroCarType carType) override {
    ++_events->launches;
    _inner->CarRun(carType);
  }
  void CoinCarMerged(int32_t coin, const glm::vec3& at) override {
    ++_events->coinCars;
    _events->coinCarCoins += coin;
    _inner->CoinCarMerged(coin, at);
  }
  void FlyMergeGold() override { _inner->FlyMergeGold(); }
  bool Car2048CountScreenPoint(glm::vec2& p) override { return _inner->Car2048CountScreenPoint(p); }
  bool IsMergeRewardOpen() override { return _inner->IsMergeRewardOpen(); }
  bool IsPassLevelSuccessOpen() override { return _inner->IsPassLevelSuccessOpen(); }
  bool IsLuckyDrawOpen() override { return _inner->IsLuckyDrawOpen(); }
  void OpenPassLevelSuccess() override {
    ++_events->levelUps;
    _inner->OpenPassLevelSuccess();
  }
  void OpenPassLevelFail() override {
    ++_events->fails;
    _inner->OpenPassLevelFail();
  }
  void OpenMergeReward(std::shared_ptr<MergeRewardQuaroS2C> answer) override {
    ++_events->mergeOffers;
    _inner->OpenMergeReward(std::move(answer));
  }
  void OpenAppraise() override { _inner->OpenAppraise(); }
  void QueueAction(std::function<void()> action) override { _inner->QueueAction(std::move(action)); }
  void SetMask(bool on) override { _inner->SetMask(on); }

private:
  std::shared_ptr<GameLogic::BoardScreens> _inner;
  std::shared_ptr<BoardEvents> _events;
};

}  // namespace autoplay
