#pragma once
// Wallet: the player's coins and cash. Cash is kept in cents: the server's balance is mirrored
// from the decimal texts it answers, never from a float.
#include <cstdint>
#include <string>

#include "game/profile/RecordPart.h"

class Wallet final : public RecordPart {
public:
  explicit Wallet(UserQuaroManager& owner) : RecordPart(owner) {}

  int32_t Coins() const;
  int64_t CashCents() const;

  // Coins: `coin` may be negative (purchases); with `isModified` the credit is CoinModified(coin).
  // A change that would leave the 32-bit range is refused and logged.
  void AddCoin(int32_t coin, bool isRefreshUI, bool isModified);
  // The smallest whole number >= coin * 0.3, the product taken in 32-bit float (50 gives 16).
  static int32_t CoinModified(int32_t coin);
  // A first game's starting coins.
  void SetStartingCoins(int32_t coins);

  // The cash balance the server answered, as decimal text with '.' (any locale); text that is not
  // a number is logged and changes nothing. A rise is shown on the HUD when asked.
  void SetCash(const std::string& balance, bool isRefreshUI);
  // The same, quietly (the cash status): false when the text is not a number.
  bool MirrorCash(const std::string& balance);
  void AddCash(int64_t cents);
};
