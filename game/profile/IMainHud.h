#pragma once
// What the player profile tells the main HUD when balances or skins change. The HUD implements it;
// the profile finds the HUD through UserQuaroLinks::MainHud when it calls, so a HUD that has not
// opened yet (or has closed) is simply not told.
#include <cstdint>

class IMainHud {
public:
  virtual ~IMainHud() = default;
  // The coin balance changed by `addCoin` (the amount asked for, before any reduction).
  virtual void RefreshCoin(bool isShowTip, int32_t addCoin) = 0;
  // The cash balance changed by `addCents`.
  virtual void RefreshGold(bool isShowTip, int64_t addCents) = 0;
  // A player level-up may have made a skin available.
  virtual void RefreshSkinRedPoint() = 0;
};
