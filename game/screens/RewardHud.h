#pragma once
// What the reward screens ask of the main HUD: the counters to refresh after a prize is booked and
// the places prizes fly into. RewardHud::Get() finds the open HUD; every call site goes on without
// it (a prize is booked whether or not a HUD shows it).
#include <cstdint>
#include <optional>

#include <glm/vec3.hpp>

class IRewardHud {
public:
  virtual ~IRewardHud() = default;
  // The cash balance changed by `addCents`.
  virtual void RefreshGold(bool isShowTip, int64_t addCents) = 0;
  virtual void RefreshCoin(bool isShowTip, int32_t addCoin) = 0;
  virtual void RefreshBombCarCount() = 0;
  virtual void RefreshDoubleCarCount() = 0;
  virtual void RefreshCar2048() = 0;
  virtual void RefreshCoinGetRedPoint() = 0;
  // The lucky-draw badge; with isPop the HUD may open the lucky draw itself.
  virtual bool RefreshLuckyDrawRedPoint(bool isPop) = 0;
  // World positions of the bomb and double buttons and of the 2048 counter.
  virtual std::optional<glm::vec3> BombBtnPosition() const = 0;
  virtual std::optional<glm::vec3> DoubleBtnPosition() const = 0;
  virtual std::optional<glm::vec3> Car2048CountPosition() const = 0;
};

namespace RewardHud {
// The open main HUD, or none.
IRewardHud* Get();
}
