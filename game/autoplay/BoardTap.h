#pragma once
// BoardTap: sits between the board and the screens and counts what the board tells them (merges,
// coin cars, full streets, launches) before passing every event on unchanged. The built-in player
// puts it in place and puts it back whenever the shell installs new listeners.
#include <cstdint>
#include <memory>

#include "game/board/BoardEvents.h"

namespace autoplay {

struct BoardCounts {
  int64_t merges = 0;
  int64_t fails = 0;          // the street filled up and the level-fail screen was asked for
  int64_t launches = 0;
  int64_t coinCars = 0;
  int64_t coinCarCoins = 0;
  int64_t levelUps = 0;       // the level-up screen was asked for
  int64_t mergeOffers = 0;    // the merge-reward screen was asked for
};

class BoardTap final : public GameLogic::BoardEvents {
public:
  BoardTap(std::shared_ptr<GameLogic::BoardEvents> inner, std::shared_ptr<BoardCounts> counts)
      : _inner(std::move(inner)), _counts(std::move(counts)) {}
  const std::shared_ptr<GameLogic::BoardEvents>& inner() const { return _inner; }

  // Puts a tap in front of whatever listens to the board now, unless one is there already.
  static void Ensure(const std::shared_ptr<BoardCounts>& counts);

  void CarCountChanged(int32_t count) override { _inner->CarCountChanged(count); }
  void CarTargetChanged() override { _inner->CarTargetChanged(); }
  void Car2048CountChanged() override { _inner->Car2048CountChanged(); }
  // The board sends this exactly once per merge.
  void ExperienceChanged() override {
    ++_counts->merges;
    _inner->ExperienceChanged();
  }
  bool OfferLuckyDraw(bool mayOpen) override { return _inner->OfferLuckyDraw(mayOpen); }
  void BoardRefreshed() override { _inner->BoardRefreshed(); }
  void HeroLaunched(GameLogic::HeroCarType carType) override {
    ++_counts->launches;
    _inner->HeroLaunched(carType);
  }
  void CoinCarMerged(int32_t coin, const glm::vec3& at) override {
    ++_counts->coinCars;
    _counts->coinCarCoins += coin;
    _inner->CoinCarMerged(coin, at);
  }
  void MergeCashCredited() override { _inner->MergeCashCredited(); }
  void PlayerLevelUp() override {
    ++_counts->levelUps;
    _inner->PlayerLevelUp();
  }
  void StreetFull() override {
    ++_counts->fails;
    _inner->StreetFull();
  }
  void MergeRewardOffered(std::shared_ptr<MergeRewardQuaroS2C> answer) override {
    ++_counts->mergeOffers;
    _inner->MergeRewardOffered(std::move(answer));
  }
  void AppraiseDue() override { _inner->AppraiseDue(); }
  void InputHeld(bool on) override { _inner->InputHeld(on); }
  bool MergeCountHeld() override { return _inner->MergeCountHeld(); }
  bool LevelFailShown() override { return _inner->LevelFailShown(); }
  bool Car2048CountScreenPoint(glm::vec2& p) override { return _inner->Car2048CountScreenPoint(p); }

private:
  std::shared_ptr<GameLogic::BoardEvents> _inner;
  std::shared_ptr<BoardCounts> _counts;
};

}  // namespace autoplay
