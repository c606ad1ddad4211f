/*
 * Reads and changes the coin and cash balances in the player record. A change fetches the record
 * through RecordFor and does nothing without one. AddCoin, SetCash and AddCash then store the
 * balance, tell the HUD where it applies, and end in SaveIfRealTime. SetStartingCoins and
 * MirrorCash only store, with no HUD call or save.
 */
#include "game/profile/Wallet.h"

#include <cmath>
#include <limits>

#include "game/base/TableNumbers.h"
#include "game/profile/IMainHud.h"
#include "game/records/UserData.h"
#include "runtime/core/Log.h"

int32_t Wallet::Coins() const {
  const UserData* record = Record();
  return record ? record->Coin : 0;
}

int64_t Wallet::CashCents() const {
  const UserData* record = Record();
  return record ? record->Gold.cents : 0;
}

int32_t Wallet::CoinModified(int32_t coin) {
  // Taken in float on purpose: 50 * 0.3f lies just above 15 and gives 16, as players have always
  // been paid.
  const float product = static_cast<float>(coin) * 0.3f;
  // ceil rounds towards positive infinity, so a negative amount loses its fraction: -50 gives -15.
  return static_cast<int32_t>(std::ceil(product));
}

void Wallet::AddCoin(int32_t coin, bool isRefreshUI, bool isModified) {
  UserData* record = RecordFor("AddCoin");
  if (!record) return;
  const int64_t add = isModified ? CoinModified(coin) : coin;
  // Added in 64 bits, so a sum past the 32-bit range is caught before it is narrowed.
  const int64_t next = static_cast<int64_t>(record->Coin) + add;
  if (next < std::numeric_limits<int32_t>::min() || next > std::numeric_limits<int32_t>::max()) {
    runtime::Log::Error("UserQuaroManager.AddCoin: " + std::to_string(record->Coin) + " + " + std::to_string(add) +
                        " leaves the coin range; the balance stays as it was");
    return;
  }
  record->Coin = static_cast<int32_t>(next);
  if (isRefreshUI)
    if (IMainHud* hud = Hud()) hud->RefreshCoin(coin > 0, coin);
  SaveIfRealTime();
}

void Wallet::SetStartingCoins(int32_t coins) {
  if (UserData* record = RecordFor("SetStartingCoins")) record->Coin = coins;
}

void Wallet::SetCash(const std::string& balance, bool isRefreshUI) {
  UserData* record = RecordFor("SetGold");
  if (!record) return;
  int64_t cents = 0;
  if (!TableNumbers::ParseCents(balance, cents)) {
    runtime::Log::Error("UserQuaroManager.SetGold: \"" + balance + "\" is not a decimal number; the gold balance stays as it was");
    return;
  }
  // Read before the overwrite, because the HUD gets the rise: 1250 to 1300 cents sends 50.
  const int64_t old = record->Gold.cents;
  record->Gold.cents = cents;
  if (cents > old && isRefreshUI)
    if (IMainHud* hud = Hud()) hud->RefreshGold(true, cents - old);
  SaveIfRealTime();
}

bool Wallet::MirrorCash(const std::string& balance) {
  UserData* record = RecordFor("ApplyCashStatus");
  int64_t cents = 0;
  // A missing record also gives false; the balance is written only once the text has parsed.
  if (!record || !TableNumbers::ParseCents(balance, cents)) return false;
  record->Gold.cents = cents;
  return true;
}

void Wallet::AddCash(int64_t cents) {
  UserData* record = RecordFor("AddGold");
  if (!record) return;
  record->Gold.cents += cents;
  // A negative amount lowers the balance without a HUD call.
  if (cents > 0)
    if (IMainHud* hud = Hud()) hud->RefreshGold(true, cents);
  SaveIfRealTime();
}
