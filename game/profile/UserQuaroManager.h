#pragma once
// UserQuaroManager: owns the player record for the whole run and applies every rule that changes
// it: coins, gold, the lucky-draw score, experience and player levels, skin availability, the
// level counter and the reset after a failed level. Init loads (or creates) the record at start-up.
// Every change of the record goes through a method of this class named for what it does; the
// server layer hands its answers to the Apply... methods.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "game/base/Singleton.h"
#include "game/profile/UserQuaroLinks.h"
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
  std::unique_ptr<::UserData> UserData;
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

  bool IsGuiding() const;

  // Coins: `coin` may be negative (purchases); with `isModified` the credit is CoinModified(coin).
  // A change that would leave the 32-bit range is refused and logged.
  void AddCoin(int32_t coin, bool isRefreshUI, bool isModified);
  // The smallest whole number >= coin * 0.3, the product taken in 32-bit float (50 gives 16).
  static int32_t CoinModified(int32_t coin);
  // Gold: `gold` is decimal text with '.' (any locale); text that is not a number is logged and
  // changes nothing.
  void SetGold(const std::string& gold, bool isRefreshUI);
  void AddGold(float addGold);

  // Score for one merge: 2 x rank + 2 of the merged number.
  void AddScore(int32_t carNumber);
  void AddComboScore() {}
  void ResetScore();
  bool IsCanLuckyDraw() const;
  float LuckyDrawScoreJinDu() const;

  void AddExp();
  bool IsCanLevelUp() const;
  void PlayerLevelUp();
  void InitTotalExp();
  float GetExpPercent() const;

  // The board's counts in the record. The largest number made in the current run rises to
  // `carNumber` (true when it did); one more counted merge (the new count).
  bool RaiseCarMaxNumber(int32_t carNumber);
  int32_t CountMerge();
  // Power-ups and 2048 cars the player gets (or, negative, spends).
  void AddBombCarCount(int32_t count);
  void AddDoubleCarCount(int32_t count);
  void AddCar2048Count(int32_t count);

  // The screens' counts: a merge-reward collection, one of them with a forced advertisement, a
  // lucky-draw spin, a daily coin gift taken at `now` (TimeSeconds).
  void CountMergeRewardCollection();
  void CountMergeRewardAd();
  void CountLuckyDraw();
  void TakeDailyCoinGift(int64_t now);

  // The settings: sound (effects and music together) and vibration.
  void SetSoundOn(bool on);
  void SetVibrateOn(bool on);
  // The first-play guide is done; the account screen has been seen (its red point goes).
  void FinishGuide();
  void ClearInfoRedPoint();

  // Skins: the one in use, and one more owned.
  void SelectSkin(bool isCar, int32_t id);
  void AddOwnedSkin(bool isCar, int32_t id);

  // The withdrawal account details the player entered: all of them, or only the free-form text
  // (kept beside the others, or alone when there are none yet).
  void SetAccountDetails(const UserQuaroInfo& details);
  void SetAccountExtInfo(const std::string& text);

  void AddGameLevel();
  void PassLevelFailed();
  bool IsCanGetCar() const;
  bool IsCanGetScene() const;

  // The payment-channel rules (UserQuaroInfo) for the player's country.
  int32_t GetChannelTypeCount() const;
  std::string GetChannelTypeCountryCode() const;
  bool IsUserEmail(int32_t type) const;
  bool IsUserName(int32_t type) const;
  // Whether the merge-reward collection at hand must show an advertisement: the record's
  // configuration asked for the record's count of collections (already raised for this one).
  // False while the record holds no configuration.
  bool IsPlayAd() const;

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
  void ApplyCar2048Count(int32_t count);
  // The server account is ready (IsInitDone); iOS builds save.
  void AccountReady();

  // Writes the record to the store; nothing before Init. True when it was written.
  bool SaveData();
  // Saves only on iOS builds.
  void RealTimeSaveData();

  // Score steps of one free lucky-draw spin.
  static constexpr int32_t kLuckyDrawStep = 400;

private:
  friend class Singleton<UserQuaroManager>;
  UserQuaroManager();
  ~UserQuaroManager();

  void LoadOrCreate();
  void CreateRecord();
  // Keeps an unreadable stored text under its own key; false when it could not be kept.
  bool KeepUnreadable(const std::string& text);
  bool IsCanGet(bool isCar) const;
  // The run starts again from 128 with the global table's power-up stock (-1 without it).
  void ResetRun();
  IMainHud* Hud() const;
  void ScoreChanged();
  bool HasRecord(const char* operation) const;

  int32_t _scorePerMerge = 0;
  int32_t _totalExp = 0;
  std::unique_ptr<runtime::KeyValueStore> _store;
  // Set when an unreadable record could not be copied aside: saving would destroy it.
  bool _saveBlocked = false;
};
