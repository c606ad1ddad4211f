/*
 * Keeps one player record in memory and changes it through methods that first check that it
 * exists. Init comes before the rest: it settles on a store, loads or creates the record, starts
 * the account chain and caches the two table numbers that experience depends on. Server answers
 * then arrive through the Apply methods. Changes stay in memory until SaveData writes the whole
 * record as one text; AddCoin, SetGold, AddGold and AccountReady request that themselves, which
 * has an effect only when Links.IsIOS is set.
 */
#include "game/profile/UserQuaroManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "game/base/DebugUtil.h"
#include "game/base/TableNumbers.h"
#include "game/base/TimeUtil.h"
#include "game/board/CarNumberLadder.h"
#include "game/profile/CountryInfo.h"
#include "game/profile/IMainHud.h"
#include "game/records/UserDataJson.h"
#include "game/records/UserDataText.h"
#include "game/tables/TableQuaroManager.h"
#include "runtime/core/Application.h"
#include "runtime/core/Log.h"
#include "runtime/services/KeyValueStore.h"
#include "runtime/services/SqliteKeyValueStore.h"

namespace {

// Takes 64 bits so that callers can add first and test afterwards; the same sum in int32_t could
// overflow, which is undefined behaviour, before any test ran.
bool FitsInt32(int64_t value) {
  return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// The record as the development log shows it: the account details are personal, so they are
// replaced by a mark that only tells whether each one is filled in.
std::string ForLog(const UserData& record) {
  // Without account details there is nothing to hide, so the copy of the whole record is avoided.
  if (!record.UserQuaroInfo) return UserDataText::Write(record);
  UserData copy = record;
  // The pointers lead into the copy, so the marks never reach the live record or the stored text.
  for (std::string* field : {&copy.UserQuaroInfo->UserName, &copy.UserQuaroInfo->PhoneNumber,
                             &copy.UserQuaroInfo->UserEmail, &copy.UserQuaroInfo->ExtInfo})
    *field = field->empty() ? "" : "<hidden>";
  return UserDataText::Write(copy);
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// KeyValueStore, and destroying the unique_ptr needs the complete type.
UserQuaroManager::UserQuaroManager() = default;
UserQuaroManager::~UserQuaroManager() = default;

// Must run before Init, which reads the record from the store it finds; a store given later would
// be written to but never loaded from.
void UserQuaroManager::UseStore(std::unique_ptr<runtime::KeyValueStore> store) { _store = std::move(store); }

void UserQuaroManager::Init() {
  if (!_store) {
    const std::string path = (std::filesystem::path(runtime::Application::persistentDataPath()) / kStoreFileName).string();
    _store = runtime::SqliteKeyValueStore::Open(path);
    if (!_store) {
      // The store logged why; the game still runs, but nothing it does survives a restart.
      runtime::Log::Error("UserQuaroManager: no store at " + path + "; the player record is kept in memory only");
      _store = std::make_unique<runtime::MemoryKeyValueStore>();
    }
  }
  // The record has to exist before the account chain starts, since the Apply methods it leads to
  // change nothing without one.
  LoadOrCreate();

  // CountryCode is read once here, so SetCountry must have been called before; a later change
  // leaves Language, PhoneAreaNumber and CountryLanguageCode as they were.
  const CountryInfo country = CountryInfo::ForCountry(CountryCode);
  Language = std::string(country.Language);
  PhoneAreaNumber = std::string(country.PhoneAreaNumber);
  CountryLanguageCode = Language + "-" + CountryCode;
  // The lambda reads Language at each call instead of capturing its present value, so a later
  // change of Language is seen.
  TextLanguage::SetSource([] { return UserQuaroManager::Instance().Language; });

  if (Links.StartAccountChain) {
    Links.StartAccountChain(*this);
  } else {
    DebugUtil::Log(std::string("UserQuaroManager.Init: the server account chain (") +
                   (UserData->ConfigQuaroS2CData ? "Config" : "Register") +
                   ") is not connected; IsInitDone stays false");
  }

  const auto& tables = TableQuaroManager::Instance();
  if (tables.GlobalTable) {
    _scorePerMerge = tables.GlobalTable->GetGlobalInfoValueIntByType(GlobalTable::scorePerMerge);
  } else {
    runtime::Log::Error("UserQuaroManager.Init: the global table is not loaded; experience per merge is -1");
    _scorePerMerge = -1;
  }
  // Needs the loaded record, because the threshold depends on the stored player level.
  InitTotalExp();
}

void UserQuaroManager::LoadOrCreate() {
  const std::string text = _store->GetString(kUserDataKey);
  // A missing key and an empty stored text are treated alike: both lead to a new record.
  if (text.empty()) {
    CreateRecord();
    return;
  }
  std::string why;
  // The leading :: names the type; inside this class plain UserData is the member that holds the
  // record.
  auto loaded = runtime::FromJsonText<::UserData>(text, &why);
  if (!loaded) {
    // Never start over on top of the player's data: the old text is copied aside first, and if
    // that fails this run does not save at all.
    const bool kept = KeepUnreadable(text);
    // Must be set before the new record can be saved, because SaveData writes under the same key
    // and would replace the only copy of the old text.
    _saveBlocked = !kept;
    runtime::Log::Error(std::string("UserQuaroManager: the stored player record cannot be read (") + why +
                        "); starting as on a first start, the old text " +
                        (kept ? "is kept under \"" + std::string(kUnreadableKey) + "\""
                              : "could not be copied aside, so this run will not save"));
    CreateRecord();
    return;
  }
  IsFirstGame = false;
  UserData = std::make_unique<::UserData>(std::move(*loaded));
  // Rebuilds the live vectors of the board snapshot, as only their storable copies are in the JSON
  // text.
  UserData->DeserializeObject();
}

bool UserQuaroManager::KeepUnreadable(const std::string& text) {
  // An earlier unreadable text is not overwritten: the next free numbered key is taken.
  std::string key = kUnreadableKey;
  // Tries "UserData.unreadable", then "UserData.unreadable.1", ".2" and so on. Meeting the
  // identical text ends the search with success, so repeated starts with the same bad record do
  // not pile up copies.
  for (int n = 1; _store->HasKey(key); ++n) {
    if (_store->GetString(key) == text) return true;
    key = std::string(kUnreadableKey) + "." + std::to_string(n);
  }
  return _store->SetString(key, text);
}

void UserQuaroManager::CreateRecord() {
  // Stays true for the rest of this run and makes PrepareConfiguration hand out the starting
  // coins.
  IsFirstGame = true;
  UserData = std::make_unique<::UserData>();
  if (Links.GetGroupCode) UserData->SignCount = Links.GetGroupCode();
  if (Links.GetIDCode) UserData->UUId = Links.GetIDCode();
  if (!Links.GetGroupCode || !Links.GetIDCode)
    DebugUtil::Log("UserQuaroManager: the native bridge is not connected; the new record has no UUId/SignCount");
  ResetRun();
}

void UserQuaroManager::ResetRun() {
  const auto& tables = TableQuaroManager::Instance();
  if (!tables.GlobalTable) {
    runtime::Log::Error("UserData.ClearData: the global table is not loaded; the power-up stock is -1");
    UserData->ClearData(-1, -1);
    return;
  }
  UserData->ClearData(tables.GlobalTable->GetGlobalInfoValueIntByType(GlobalTable::defaulExplodedCarCount),
                      tables.GlobalTable->GetGlobalInfoValueIntByType(GlobalTable::defaultDoubleCarCount));
}

// The operation name only goes into the log line. Queries such as IsGuiding test the pointer
// directly instead, so asking early is not logged as an error.
bool UserQuaroManager::HasRecord(const char* operation) const {
  if (UserData) return true;
  runtime::Log::Error(std::string("UserQuaroManager.") + operation + ": the player record is not loaded yet");
  return false;
}

// Asked anew on each use because the HUD can open and close during the run; callers must check for
// null and not keep the pointer.
IMainHud* UserQuaroManager::Hud() const { return Links.MainHud ? Links.MainHud() : nullptr; }

bool UserQuaroManager::IsGuiding() const { return UserData && UserData->GuideIndex <= 0; }

// Rounds towards positive infinity after the float product has itself been rounded: 10 gives
// exactly 3 and pays 3, while 50 ends just above 15. Computing in double or in integers would
// change payouts.
int32_t UserQuaroManager::CoinModified(int32_t coin) {
  // Taken in float on purpose: 50 * 0.3f lies just above 15 and gives 16, as players have always
  // been paid.
  const float product = static_cast<float>(coin) * 0.3f;
  return static_cast<int32_t>(std::ceil(product));
}

void UserQuaroManager::AddCoin(int32_t coin, bool isRefreshUI, bool isModified) {
  if (!HasRecord("AddCoin")) return;
  const int64_t add = isModified ? CoinModified(coin) : coin;
  // Added in 64 bits, so a purchase or credit beyond the int32_t range is detected and refused
  // whole, not clamped.
  const int64_t next = static_cast<int64_t>(UserData->Coin) + add;
  if (!FitsInt32(next)) {
    runtime::Log::Error("UserQuaroManager.AddCoin: " + std::to_string(UserData->Coin) + " + " + std::to_string(add) +
                        " leaves the coin range; the balance stays as it was");
    return;
  }
  UserData->Coin = static_cast<int32_t>(next);
  if (isRefreshUI)
    if (IMainHud* hud = Hud()) hud->RefreshCoin(coin > 0, coin);
  RealTimeSaveData();
}

void UserQuaroManager::SetGold(const std::string& gold, bool isRefreshUI) {
  if (!HasRecord("SetGold")) return;
  float value = 0;
  if (!TableNumbers::ParseFloat(gold, value)) {
    runtime::Log::Error("UserQuaroManager.SetGold: \"" + gold + "\" is not a decimal number; the gold balance stays as it was");
    return;
  }
  const float old = UserData->Gold;
  UserData->Gold = value;
  // Only a rise is shown on the HUD, with the difference as the amount; a lower balance is stored
  // silently.
  if (value > old && isRefreshUI)
    if (IMainHud* hud = Hud()) hud->RefreshGold(true, value - old);
  RealTimeSaveData();
}

void UserQuaroManager::AddGold(float addGold) {
  if (!HasRecord("AddGold")) return;
  const float next = UserData->Gold + addGold;
  // Testing the sum covers both a NaN or infinite amount and an overflow of the float range.
  if (!std::isfinite(next)) {
    runtime::Log::Error("UserQuaroManager.AddGold: the amount is not a finite number; the gold balance stays as it was");
    return;
  }
  UserData->Gold = next;
  if (addGold > 0)
    if (IMainHud* hud = Hud()) hud->RefreshGold(true, addGold);
  RealTimeSaveData();
}

void UserQuaroManager::AddScore(int32_t carNumber) {
  if (!HasRecord("AddScore")) return;
  const int32_t rank = GameLogic::CarNumberRank(carNumber);
  if (rank < 0) {
    runtime::Log::Error("UserQuaroManager.AddScore: " + std::to_string(carNumber) + " is not a car number; no score");
    return;
  }
  // A rank of 0 earns 2 points and a rank of 3 earns 2 * 3 + 2 = 8. A sum past the int32_t range
  // leaves the score unchanged.
  const int64_t next = static_cast<int64_t>(UserData->Score) + 2 * rank + 2;
  if (!FitsInt32(next)) return;
  UserData->Score = static_cast<int32_t>(next);
  ScoreChanged();
}

void UserQuaroManager::ScoreChanged() {
  if (UserData->Score >= UserData->BestScore) UserData->BestScore = UserData->Score;
}

// Drops the progress towards the next spin but keeps the steps already used: with LuckyDrawCount 2
// the score becomes 800, from which LuckyDrawScoreJinDu gives 0.
void UserQuaroManager::ResetScore() {
  if (!HasRecord("ResetScore")) return;
  const int64_t score = static_cast<int64_t>(UserData->LuckyDrawCount) * kLuckyDrawStep;
  if (FitsInt32(score)) UserData->Score = static_cast<int32_t>(score);
}

// Progress is the score beyond the steps already spent. With LuckyDrawCount 2, a score of 1000
// gives (1000 - 800) / 400 = 0.5. The result is not clamped: it passes 1 when several spins are
// due and is negative when the score lies below the spent steps.
float UserQuaroManager::LuckyDrawScoreJinDu() const {
  if (!UserData) return 0.0f;
  const int64_t progress = static_cast<int64_t>(UserData->Score) -
                           static_cast<int64_t>(UserData->LuckyDrawCount) * kLuckyDrawStep;
  return static_cast<float>(progress) / static_cast<float>(kLuckyDrawStep);
}

bool UserQuaroManager::IsCanLuckyDraw() const { return LuckyDrawScoreJinDu() >= 1.0f; }

void UserQuaroManager::InitTotalExp() {
  const auto& tables = TableQuaroManager::Instance();
  if (!tables.LevelExpTable || !UserData) {
    runtime::Log::Error("UserQuaroManager.InitTotalExp: the experience table or the record is not loaded");
    _totalExp = 0;
    return;
  }
  // This cached threshold belongs to the current level, so code that changes Level has to call
  // this again, as PlayerLevelUp does.
  _totalExp = tables.LevelExpTable->GetTotalExpByPlayerLevel(UserData->Level);
}

void UserQuaroManager::AddExp() {
  if (!HasRecord("AddExp")) return;
  const int64_t next = static_cast<int64_t>(UserData->Exp) + _scorePerMerge;
  if (FitsInt32(next)) UserData->Exp = static_cast<int32_t>(next);
}

bool UserQuaroManager::IsCanLevelUp() const { return UserData && UserData->Exp >= _totalExp; }

// Raises one level per call and does not test IsCanLevelUp itself. Surplus experience carries
// over: 130 against a threshold of 100 leaves 30, which may already be enough for the next level.
void UserQuaroManager::PlayerLevelUp() {
  if (!HasRecord("PlayerLevelUp")) return;
  UserData->Level += 1;
  // Subtracts the threshold of the level just completed, so it must come before InitTotalExp
  // replaces _totalExp.
  UserData->Exp -= _totalExp;
  if (UserData->Exp < 0) runtime::Log::Error("UserData.Exp < 0: exp = " + std::to_string(UserData->Exp));
  InitTotalExp();
  if (IMainHud* hud = Hud()) hud->RefreshSkinRedPoint();
}

float UserQuaroManager::GetExpPercent() const {
  if (!UserData) return 0.0f;
  // A level that needs no experience is full.
  if (_totalExp <= 0) return 1.0f;
  return static_cast<float>(UserData->Exp) / static_cast<float>(_totalExp);
}

// From 128, a first 256 returns true and a second 256 returns false, so the caller sees each new
// maximum once per run.
bool UserQuaroManager::RaiseCarMaxNumber(int32_t carNumber) {
  if (!HasRecord("RaiseCarMaxNumber") || UserData->CarMaxNumber >= carNumber) return false;
  UserData->CarMaxNumber = carNumber;
  return true;
}

int32_t UserQuaroManager::CountMerge() {
  if (!HasRecord("CountMerge")) return 0;
  // Stops at the int32_t maximum instead of overflowing; from then on the same count is returned.
  if (UserData->MergeCount < std::numeric_limits<int32_t>::max()) UserData->MergeCount += 1;
  return UserData->MergeCount;
}

void UserQuaroManager::AddBombCarCount(int32_t count) {
  if (HasRecord("AddBombCarCount")) UserData->BombCarCount += count;
}

void UserQuaroManager::AddDoubleCarCount(int32_t count) {
  if (HasRecord("AddDoubleCarCount")) UserData->DoubleCarCount += count;
}

void UserQuaroManager::AddCar2048Count(int32_t count) {
  if (HasRecord("AddCar2048Count")) UserData->Car2048Count += count;
}

void UserQuaroManager::CountMergeRewardCollection() {
  if (HasRecord("CountMergeRewardCollection")) UserData->GetMergeRewardTimes += 1;
}

void UserQuaroManager::CountMergeRewardAd() {
  if (HasRecord("CountMergeRewardAd")) UserData->MergeRewardForcePopVTimes += 1;
}

// Spends one step without touching Score: at 1200 points, going from 2 draws to 3 takes the
// progress from 1.0 to 0.0.
void UserQuaroManager::CountLuckyDraw() {
  if (HasRecord("CountLuckyDraw")) UserData->LuckyDrawCount += 1;
}

void UserQuaroManager::TakeDailyCoinGift(int64_t now) {
  if (!HasRecord("TakeDailyCoinGift")) return;
  UserData->GetCoinRemainTimes -= 1;
  // PrepareConfiguration compares this time with today to decide whether the gifts are refilled.
  UserData->GetCoinLastTime = now;
}

void UserQuaroManager::SetSoundOn(bool on) {
  if (!HasRecord("SetSoundOn")) return;
  UserData->IsOnAudio = on;
  UserData->IsOnBGM = on;
}

void UserQuaroManager::SetVibrateOn(bool on) {
  if (HasRecord("SetVibrateOn")) UserData->IsVibrate = on;
}

void UserQuaroManager::FinishGuide() {
  // Moving GuideIndex from 0 to 1 is what makes IsGuiding false.
  if (HasRecord("FinishGuide")) UserData->GuideIndex += 1;
}

void UserQuaroManager::ClearInfoRedPoint() {
  if (HasRecord("ClearInfoRedPoint")) UserData->InfoRedPoint = false;
}

void UserQuaroManager::SelectSkin(bool isCar, int32_t id) {
  // The conditional yields the field itself, not its value, so the assignment lands in the chosen
  // member of the record.
  if (HasRecord("SelectSkin")) (isCar ? UserData->CarId : UserData->SceneId) = id;
}

void UserQuaroManager::AddOwnedSkin(bool isCar, int32_t id) {
  if (HasRecord("AddOwnedSkin")) (isCar ? UserData->GetCarIds : UserData->GetSceneIds).push_back(id);
}

void UserQuaroManager::SetAccountDetails(const UserQuaroInfo& details) {
  if (HasRecord("SetAccountDetails")) UserData->UserQuaroInfo = details;
}

void UserQuaroManager::SetAccountExtInfo(const std::string& text) {
  if (!HasRecord("SetAccountExtInfo")) return;
  // Creates empty details first when there are none, so the text can be stored alone.
  if (!UserData->UserQuaroInfo) UserData->UserQuaroInfo = ::UserQuaroInfo{};
  UserData->UserQuaroInfo->ExtInfo = text;
}

void UserQuaroManager::AddGameLevel() {
  if (HasRecord("AddGameLevel")) UserData->GameLevel += 1;
}

void UserQuaroManager::PassLevelFailed() {
  if (HasRecord("PassLevelFailed")) ResetRun();
}

// True as soon as one unlock entry is not owned yet and its level is at or below the player's; at
// level 5 an unowned entry for level 3 counts, one for level 6 does not.
bool UserQuaroManager::IsCanGet(bool isCar) const {
  if (!UserData) return false;
  const auto& tables = TableQuaroManager::Instance();
  if (!tables.UnlockTable) {
    runtime::Log::Error("UserQuaroManager: the unlock table is not loaded; no skin is available");
    return false;
  }
  const auto& owned = isCar ? UserData->GetCarIds : UserData->GetSceneIds;
  for (const auto& info : isCar ? tables.UnlockTable->CarUnlockInfos : tables.UnlockTable->SceneUnlockInfos) {
    const bool isOwned = std::find(owned.begin(), owned.end(), info.unlock_id) != owned.end();
    if (!isOwned && info.level <= UserData->Level) return true;
  }
  return false;
}

bool UserQuaroManager::IsCanGetCar() const { return IsCanGet(true); }
bool UserQuaroManager::IsCanGetScene() const { return IsCanGet(false); }

int32_t UserQuaroManager::GetChannelTypeCount() const { return UserQuaroInfo::GetChannelTypeCount(CountryCode); }
std::string UserQuaroManager::GetChannelTypeCountryCode() const {
  return UserQuaroInfo::GetChannelTypeCountryCode(CountryCode);
}
bool UserQuaroManager::IsUserEmail(int32_t type) const { return UserQuaroInfo::IsUserEmail(CountryCode, type); }
bool UserQuaroManager::IsUserName(int32_t type) const { return UserQuaroInfo::IsUserName(CountryCode, type); }

bool UserQuaroManager::IsPlayAd() const {
  if (!UserData || !UserData->ConfigQuaroS2CData) return false;
  // For example, a rule "1-10_2_3" repeats every 2 + 3 = 5 collections: count 7 leaves 2 and count
  // 5 leaves 0, so both show an advertisement, while count 4 does not. The rules are parsed by
  // PrepareConfiguration, so it must have run on this configuration.
  return UserData->ConfigQuaroS2CData->IsPlayAd(UserData->GetMergeRewardTimes);
}

void UserQuaroManager::SetCountry(const std::string& countryCode, const std::string& area) {
  CountryCode = countryCode;
  Area = area;
}

void UserQuaroManager::ApplyRegistration(const std::string& userUuid) {
  // Replaces the id that CreateRecord took from the native bridge.
  if (HasRecord("ApplyRegistration")) UserData->UUId = userUuid;
}

void UserQuaroManager::ApplyConfiguration(const ConfigQuaroS2CData& config) {
  if (!HasRecord("ApplyConfiguration")) return;
  UserData->ConfigQuaroS2CData = config;
  PrepareConfiguration();
}

void UserQuaroManager::PrepareConfiguration() {
  if (!UserData || !UserData->ConfigQuaroS2CData) return;
  // A reference, so Init below builds the look-up lists inside the record's own configuration and
  // not in a copy.
  ConfigQuaroS2CData& config = *UserData->ConfigQuaroS2CData;
  if (!TimeUtil::Instance().IsToday(UserData->GetCoinLastTime)) UserData->GetCoinRemainTimes = config.EDTimes;
  // The balance is set, not added to, so coins held before this point in a first game are
  // replaced.
  if (IsFirstGame) UserData->Coin = config.CoinInitCount;
  config.Init();
}

void UserQuaroManager::ApplyCashStatus(const std::string& balance, std::optional<int32_t> car2048Count,
                                       std::optional<int32_t> loginDays) {
  if (!HasRecord("ApplyCashStatus")) return;
  float gold = 0;
  // The three values are handled independently: an unreadable balance does not hold back the car
  // count or login days, and an absent optional keeps the old value.
  if (TableNumbers::ParseFloat(balance, gold))
    UserData->Gold = gold;
  else
    runtime::Log::Error("UserQuaroManager.ApplyCashStatus: the balance \"" + balance +
                        "\" is not a decimal number; the gold balance stays as it was");
  if (car2048Count) UserData->Car2048Count = *car2048Count;
  if (loginDays) LoginDays = *loginDays;
}

void UserQuaroManager::ApplyCar2048Count(int32_t count) {
  if (HasRecord("ApplyCar2048Count")) UserData->Car2048Count = count;
}

void UserQuaroManager::AccountReady() {
  // Set before the save, so readiness does not depend on whether the write succeeds.
  IsInitDone = true;
  RealTimeSaveData();
}

bool UserQuaroManager::SaveData() {
  if (!UserData) return false;
  if (_saveBlocked) {
    runtime::Log::Error("UserQuaroManager.SaveData: not saved, the unreadable stored record could not be copied aside");
    return false;
  }
  // The order matters: the snapshot is taken from the live board, then converted to its storable
  // form, then written. Writing earlier would store an outdated board.
  if (Links.SaveEnemyContainer) Links.SaveEnemyContainer();
  UserData->SerializeObject();
  const std::string text = UserDataText::Write(*UserData);
  // The store is still null before Init, in which case the result is false.
  const bool written = _store && _store->SetString(kUserDataKey, text);
  if (runtime::Log::DevMode()) DebugUtil::Log("SaveData: " + ForLog(*UserData));
  return written;
}

void UserQuaroManager::RealTimeSaveData() {
  // The result is dropped here; a caller that must know whether the record was written calls
  // SaveData directly.
  if (Links.IsIOS) SaveData();
}
