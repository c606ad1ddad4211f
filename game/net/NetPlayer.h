#pragma once
// The player as the server layer sees it: who is asking, and where the answers go.
//
// The server layer sits below the player's record, so it reaches the record through this small
// interface: UserQuaroManager puts an implementation in place during its Init. Until then
// NetPlayer::Current() is a player without a record: it reads as absent and keeps nothing.
// Main thread only.
#include <cstdint>
#include <optional>
#include <string>

class ConfigQuaroS2CData;

// The withdrawal account details as the withdrawal request carries them.
struct NetWithdrawalAccount {
  int ChannelType = 0;
  std::optional<std::string> UserName;
  std::optional<std::string> UserEmail;
  std::optional<std::string> PhoneNumber;
  std::optional<std::string> ExtInfo;
};

class NetPlayer {
public:
  virtual ~NetPlayer() = default;

  // Who is asking: the request bodies and headers.
  virtual std::optional<std::string> UUId() const = 0;
  virtual std::optional<std::string> SignCount() const = 0;
  // The area text the native SDK reported with the country; sent as `country`.
  virtual std::optional<std::string> Area() const = 0;
  virtual int GameLevel() const = 0;
  // None when the player has not entered any account details.
  virtual std::optional<NetWithdrawalAccount> WithdrawalAccount() const = 0;
  virtual int LuckyDrawCount() const = 0;
  virtual int GetMergeRewardTimes() const = 0;

  // What the answers change.
  virtual void SetUUId(const std::string& uuid) = 0;
  // The record's configuration; none before the first configuration answer.
  virtual ConfigQuaroS2CData* Config() = 0;
  // Replaces the record's configuration as a whole and returns the stored copy.
  virtual ConfigQuaroS2CData* StoreConfig(const ConfigQuaroS2CData& config) = 0;
  // The balance and counters the cash-reward answer mirrors (no screen notification).
  virtual void SetGold(float gold) = 0;
  virtual void SetCar2048Count(int count) = 0;
  virtual void SetLoginDays(int days) = 0;
  // The main screen's 2048-car counter, after the server has counted a new one.
  virtual void RefreshCar2048() = 0;

  // What the configuration's Init reads and sets: the daily coin gifts and the first coins.
  virtual int64_t GetCoinLastTime() const = 0;
  virtual void SetGetCoinRemainTimes(int times) = 0;
  virtual bool IsFirstGame() const = 0;
  virtual void SetCoin(int coin) = 0;

  // The player in place, or the player without a record.
  static NetPlayer& Current();
  // Puts `player` in place (nullptr: none). The caller keeps it alive while it is in place.
  static void Set(NetPlayer* player);
  static bool HasPlayer();
};

// Where the server layer meets the native SDK: the codes it sends and the configuration it hands
// over. The native SDK bridge puts an implementation in place; without one the codes are absent
// and the configuration goes nowhere.
class NetNative {
public:
  virtual ~NetNative() = default;
  // The "ref-prdt-code" header, read anew for every attempt.
  virtual std::optional<std::string> MarkerCode() = 0;
  // The `prd_code` of every request body.
  virtual std::optional<std::string> VersionCode() = 0;
  // The server configuration, written as JSON, for the native part.
  virtual void SetCommonConfig(const std::string& configJson) = 0;

  static NetNative& Current();
  static void Set(NetNative* native);
};
