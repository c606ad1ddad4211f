#pragma once
// UserQuaroManager: owns the player record for the whole run. Init loads (or creates) it at
// start-up; SaveData writes it. The record is private: the rest of the game reads it through
// Record() and changes it only through the parts that own its fields — the wallet (coins, cash in
// cents), the progression (score, experience, level, lucky-draw spins, merge counts), the settings,
// the inventory (power-ups, 2048 cars, skins, daily coin gifts) and the board snapshot (which hands
// the board a writer for the stored cars) — or through the methods below, which forward to them
// under their old names. The account fields (ids, server configuration, withdrawal details) are
// the manager's own; the server layer hands its answers to the Apply... methods.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/base/Singleton.h"
#include "game/profile/BoardSnapshot.h"
#include "game/profile/Inventory.h"
#include "game/profile/PlayerSettings.h"
#include "game/profile/Progression.h"
#include "game/profile/UserQuaroLinks.h"
#include "game/profile/Wallet.h"
#include "game/records/UserData.h"

namespace runtime {
class KeyValueStore;
}

class UserQuaroManager : public Singleton<UserQuaroManager> {
public:
  // The store key of the record, and where a stored text that cannot be read is kept.
  static constexpr const char* kUserDataKey = "UserData";
  static constexpr const char* kUnreadableKey = "UserData.unreadable";
  // The store file in the data folder, used when no store was given before Init.
  static constexpr const char* kStoreFileName = "PlayerData.db";

  bool IsInitDone = false;  // the server account is ready
  std::string Area;                 // region text from the native SDK; sent to the server
  std::string CountryCode;          // two-letter country, upper case, from the native SDK
  std::string CountryLanguageCode;  // Language + "-" + CountryCode, e.g. "pt-BR"
  std::string Language;             // the text language
  std::string PhoneAreaNumber;      // dialling code without "+"
  int32_t LoginDays = 0;            // as counted by the server
  bool IsFirstGame = false;         // this start created the record

  UserQuaroLinks Links;

  // The store the record lives in. Give it before Init; otherwise Init opens the SQLite store in
  // the data folder.
  void UseStore(std::unique_ptr<runtime::KeyValueStore> store);
  runtime::KeyValueStore* Store() const { return _store.get(); }

  // Start-up: loads or creates the record, derives the country values, starts the account chain.
  void Init();

  // The record, to read; none before it is loaded.
  const ::UserData* Record() const { return _record.get(); }
  // Puts another record in place (a fresh start, a tool, a test); none unloads it.
  void UseRecord(std::unique_ptr<::UserData> record);

  // The parts that own the record's fields.
  ::Wallet& Wallet() { return _wallet; }
  const ::Wallet& Wallet() const { return _wallet; }
  ::Progression& Progression() { return _progression; }
  const ::Progression& Progression() const { return _progression; }
  ::PlayerSettings& Settings() { return _settings; }
  ::Inventory& Inventory() { return _inventory; }
  const ::Inventory& Inventory() const { return _inventory; }
  ::BoardSnapshot& BoardSnapshot() { return _boardSnapshot; }

  // --- the parts' rules under their old names ---
  bool IsGuiding() const { return _settings.IsGuiding(); }

  void AddCoin(int32_t coin, bool isRefreshUI, bool isModified) { _wallet.AddCoin(coin, isRefreshUI, isModified); }
  static int32_t CoinModified(int32_t coin) { return ::Wallet::CoinModified(coin); }
  // The cash balance as decimal text with '.' (any locale); text that is not a number is logged
  // and changes nothing.
  void SetGold(const std::string& gold, bool isRefreshUI) { _wallet.SetCash(gold, isRefreshUI); }
  void AddGold(int64_t cents) { _wallet.AddCash(cents); }

  void AddScore(int32_t carNumber) { _progression.AddScore(carNumber); }
  void AddComboScore() {}
  void ResetScore() { _progression.ResetScore(); }
  bool IsCanLuckyDraw() const { return _progression.IsCanLuckyDraw(); }
  float LuckyDrawScoreJinDu() const { return _progression.LuckyDrawScoreJinDu(); }

  void AddExp() { _progression.AddExp(); }
  bool IsCanLevelUp() const { return _progression.IsCanLevelUp(); }
  void PlayerLevelUp() { _progression.PlayerLevelUp(); }
  void InitTotalExp() { _progression.InitTotalExp(); }
  float GetExpPercent() const { return _progression.GetExpPercent(); }

  bool RaiseCarMaxNumber(int32_t carNumber) { return _boardSnapshot.RaiseCarMaxNumber(carNumber); }
  int32_t CountMerge() { return _progression.CountMerge(); }
  void AddBombCarCount(int32_t count) { _inventory.AddBombCarCount(count); }
  void AddDoubleCarCount(int32_t count) { _inventory.AddDoubleCarCount(count); }
  void AddCar2048Count(int32_t count) { _inventory.AddCar2048Count(count); }

  void CountMergeRewardCollection() { _progression.CountMergeRewardCollection(); }
  void CountMergeRewardAd() { _progression.CountMergeRewardAd(); }
  void CountLuckyDraw() { _progression.CountLuckyDraw(); }
  void TakeDailyCoinGift(int64_t now) { _inventory.TakeDailyCoinGift(now); }

  void SetSoundOn(bool on) { _settings.SetSoundOn(on); }
  void SetVibrateOn(bool on) { _settings.SetVibrateOn(on); }
  void FinishGuide() { _settings.FinishGuide(); }
  void ClearInfoRedPoint() { _settings.ClearInfoRedPoint(); }

  void SelectSkin(bool isCar, int32_t id) { _inventory.SelectSkin(isCar, id); }
  void AddOwnedSkin(bool isCar, int32_t id) { _inventory.AddOwnedSkin(isCar, id); }

  // The withdrawal account details the player entered: all of them, or only the free-form text
  // (kept beside the others, or alone when there are none yet).
  void SetAccountDetails(const UserQuaroInfo& details);
  // Forgets the account details (the withdrawal form starts empty again).
  void ClearAccountDetails();
  void SetAccountExtInfo(const std::string& text);

  void AddGameLevel() { _boardSnapshot.AddGameLevel(); }
  void PassLevelFailed();
  bool IsCanGetCar() const { return _inventory.IsCanGet(true); }
  bool IsCanGetScene() const { return _inventory.IsCanGet(false); }

  // The payment-channel rules (UserQuaroInfo) for the player's country.
  int32_t GetChannelTypeCount() const;
  std::string GetChannelTypeCountryCode() const;
  bool IsUserEmail(int32_t type) const;
  bool IsUserName(int32_t type) const;
  // Whether the merge-reward collection at hand must show an advertisement: the record's
  // configuration asked for the record's count of collections (already raised for this one).
  // False while the record holds no configuration.
  bool IsPlayAd() const { return _progression.IsPlayAd(); }

  // The country the native SDK reported: its two-letter code (upper case) and region text.
  void SetCountry(const std::string& countryCode, const std::string& area);

  // What the server's answers change. Each is logged and changes nothing before the record exists.
  // The id the server registered the player under.
  void ApplyRegistration(const std::string& userUuid);
  // A configuration answer: it replaces the record's configuration whole, then
  // PrepareConfiguration.
  void ApplyConfiguration(const ConfigQuaroS2CData& config);
  // Prepares the record's configuration (a new one or the stored one): today's daily coin gifts
  // are refilled when the last one was not today, a first game gets the starting coins, the
  // configuration's look-up lists are rebuilt. Nothing while the record holds no configuration.
  void PrepareConfiguration();
  // The cash-reward status: the gold balance as decimal text (text that is not a number is
  // logged and keeps the balance), and the 2048-car count and the login days where the answer
  // carried them.
  void ApplyCashStatus(const std::string& balance, std::optional<int32_t> car2048Count,
                       std::optional<int32_t> loginDays);
  // The 2048 cars the server has counted in total.
  void ApplyCar2048Count(int32_t count) { _inventory.SetCar2048Count(count); }
  // The server account is ready (IsInitDone); iOS builds save.
  void AccountReady();

  // Writes the record to the store; nothing before Init. True when it was written.
  bool SaveData();
  // Saves only on iOS builds.
  void RealTimeSaveData();

  // Score steps of one free lucky-draw spin.
  static constexpr int32_t kLuckyDrawStep = ::Progression::kLuckyDrawStep;

private:
  friend class Singleton<UserQuaroManager>;
  friend class RecordPart;
  // Tests set up records field by field (tests/support/ProfileAccess.h).
  friend struct ProfileTestAccess;
  UserQuaroManager();
  ~UserQuaroManager();

  void LoadOrCreate();
  void CreateRecord();
  // Keeps an unreadable stored text under its own key; false when it could not be kept.
  bool KeepUnreadable(const std::string& text);
  // The run starts again from 128 with the global table's power-up stock (-1 without it).
  void ResetRun();
  IMainHud* Hud() const;
  bool HasRecord(const char* operation) const;

  std::unique_ptr<::UserData> _record;
  ::Wallet _wallet{*this};
  ::Progression _progression{*this};
  ::PlayerSettings _settings{*this};
  ::Inventory _inventory{*this};
  ::BoardSnapshot _boardSnapshot{*this};
  std::unique_ptr<runtime::KeyValueStore> _store;
  // Set when an unreadable record could not be copied aside: saving would destroy it.
  bool _saveBlocked = false;
};
