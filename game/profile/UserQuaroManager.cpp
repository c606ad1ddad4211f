/*
 * Loads the player record from a key-value store, or creates one, and writes it back as JSON text.
 * Init needs the links and the country to be set first, because it uses both while it builds the
 * record and starts the account chain. The server's answers then arrive through the Apply methods,
 * and AccountReady ends start-up. The parts change fields in memory only, so a change lasts beyond
 * the run only once SaveData has written it.
 */
#include "game/profile/UserQuaroManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "game/base/DebugUtil.h"
#include "game/base/TableNumbers.h"
#include "game/base/TimeUtil.h"
#include "game/records/CarNumberLadder.h"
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

// The record as the development log shows it: the account details are personal and the uuid is
// all the server asks to act as this player, so they are replaced by a mark that only tells
// whether each one is filled in.
std::string ForLog(const UserData& record) {
  // Works on a copy, so the marks never reach the record that is played and saved.
  UserData copy = record;
  if (copy.UUId && !copy.UUId->empty()) copy.UUId = "<hidden>";
  if (copy.UserQuaroInfo)
    for (std::string* field : {&copy.UserQuaroInfo->UserName, &copy.UserQuaroInfo->PhoneNumber,
                               &copy.UserQuaroInfo->UserEmail, &copy.UserQuaroInfo->ExtInfo})
      *field = field->empty() ? "" : "<hidden>";
  return UserDataText::Write(copy);
}

}  // namespace

// Defined here because the header only declares KeyValueStore, and destroying the unique_ptr that
// holds it needs the full type.
UserQuaroManager::UserQuaroManager() = default;
UserQuaroManager::~UserQuaroManager() = default;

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
  // Must come before the steps below: the account chain may use the record, and InitTotalExp reads
  // its level.
  LoadOrCreate();

  const CountryInfo country = CountryInfo::ForCountry(CountryCode);
  Language = std::string(country.Language);
  PhoneAreaNumber = std::string(country.PhoneAreaNumber);
  // Language "pt" and CountryCode "BR" give "pt-BR". The values are derived once, so a later
  // SetCountry does not change them.
  CountryLanguageCode = Language + "-" + CountryCode;
  // Reads Language at each call instead of capturing a copy, so a later change of it is seen.
  TextLanguage::SetSource([] { return UserQuaroManager::Instance().Language; });

  if (Links.StartAccountChain) {
    Links.StartAccountChain(*this);
  } else {
    DebugUtil::Log(std::string("UserQuaroManager.Init: the server account chain (") +
                   (_record->ConfigQuaroS2CData ? "Config" : "Register") +
                   ") is not connected; IsInitDone stays false");
  }

  const auto& tables = TableQuaroManager::Instance();
  if (tables.GlobalTable) {
    _progression.SetScorePerMerge(tables.GlobalTable->GetGlobalInfoValueIntByType(GlobalTable::scorePerMerge));
  } else {
    runtime::Log::Error("UserQuaroManager.Init: the global table is not loaded; experience per merge is -1");
    _progression.SetScorePerMerge(-1);
  }
  InitTotalExp();
}

void UserQuaroManager::LoadOrCreate() {
  const std::string text = _store->GetString(kUserDataKey);
  // A missing record and an empty text are treated alike, as a first start.
  if (text.empty()) {
    CreateRecord();
    return;
  }
  std::string why;
  auto loaded = runtime::FromJsonText<::UserData>(text, &why);
  if (!loaded) {
    // Never start over on top of the player's data: the old text is copied aside first, and if
    // that fails this run does not save at all.
    const bool kept = KeepUnreadable(text);
    // Stays set for the rest of the run, so SaveData cannot overwrite the only copy of the old
    // text.
    _saveBlocked = !kept;
    runtime::Log::Error(std::string("UserQuaroManager: the stored player record cannot be read (") + why +
                        "); starting as on a first start, the old text " +
                        (kept ? "is kept under \"" + std::string(kUnreadableKey) + "\""
                              : "could not be copied aside, so this run will not save"));
    CreateRecord();
    return;
  }
  // Keeps PrepareConfiguration from giving a returning player the starting coins again.
  IsFirstGame = false;
  _record = std::make_unique<::UserData>(std::move(*loaded));
  _record->DeserializeObject();
}

bool UserQuaroManager::KeepUnreadable(const std::string& text) {
  // An earlier unreadable text is not overwritten: the next free numbered key is taken.
  std::string key = kUnreadableKey;
  // If "UserData.unreadable" holds another text, "UserData.unreadable.1" is tried, then ".2",
  // until a key is free.
  for (int n = 1; _store->HasKey(key); ++n) {
    // The same text is already kept, so repeated starts with one unreadable record do not pile up
    // copies.
    if (_store->GetString(key) == text) return true;
    key = std::string(kUnreadableKey) + "." + std::to_string(n);
  }
  return _store->SetString(key, text);
}

void UserQuaroManager::CreateRecord() {
  IsFirstGame = true;
  _record = std::make_unique<::UserData>();
  if (Links.GetGroupCode) _record->SignCount = Links.GetGroupCode();
  if (Links.GetIDCode) _record->UUId = Links.GetIDCode();
  if (!Links.GetGroupCode || !Links.GetIDCode)
    DebugUtil::Log("UserQuaroManager: the native bridge is not connected; the new record has no UUId/SignCount");
  // Comes after the record exists, because the board part writes the run's starting values into
  // it.
  ResetRun();
}

void UserQuaroManager::ResetRun() {
  const auto& tables = TableQuaroManager::Instance();
  if (!tables.GlobalTable) {
    runtime::Log::Error("UserData.ClearData: the global table is not loaded; the power-up stock is -1");
    _boardSnapshot.ResetRun(-1, -1);
    return;
  }
  _boardSnapshot.ResetRun(tables.GlobalTable->GetGlobalInfoValueIntByType(GlobalTable::defaulExplodedCarCount),
                          tables.GlobalTable->GetGlobalInfoValueIntByType(GlobalTable::defaultDoubleCarCount));
}

bool UserQuaroManager::HasRecord(const char* operation) const {
  if (_record) return true;
  runtime::Log::Error(std::string("UserQuaroManager.") + operation + ": the player record is not loaded yet");
  return false;
}

// Destroys the record held before, so pointers taken from Record() or the board's Cars() end here.
// The experience need stays as it was until InitTotalExp runs.
void UserQuaroManager::UseRecord(std::unique_ptr<::UserData> record) { _record = std::move(record); }

IMainHud* UserQuaroManager::Hud() const { return Links.MainHud ? Links.MainHud() : nullptr; }

void UserQuaroManager::SetAccountDetails(const UserQuaroInfo& details) {
  if (HasRecord("SetAccountDetails")) _record->UserQuaroInfo = details;
}

void UserQuaroManager::ClearAccountDetails() {
  if (HasRecord("ClearAccountDetails")) _record->UserQuaroInfo.reset();
}

void UserQuaroManager::SetAccountExtInfo(const std::string& text) {
  if (!HasRecord("SetAccountExtInfo")) return;
  // An empty set of details is made first, so the text can be stored before the player has entered
  // the others.
  if (!_record->UserQuaroInfo) _record->UserQuaroInfo = ::UserQuaroInfo{};
  _record->UserQuaroInfo->ExtInfo = text;
}

void UserQuaroManager::PassLevelFailed() {
  // The check comes first so that a missing record is logged under this operation's name and the
  // reset is not tried.
  if (HasRecord("PassLevelFailed")) ResetRun();
}

int32_t UserQuaroManager::GetChannelTypeCount() const { return UserQuaroInfo::GetChannelTypeCount(CountryCode); }
std::string UserQuaroManager::GetChannelTypeCountryCode() const {
  return UserQuaroInfo::GetChannelTypeCountryCode(CountryCode);
}
bool UserQuaroManager::IsUserEmail(int32_t type) const { return UserQuaroInfo::IsUserEmail(CountryCode, type); }
bool UserQuaroManager::IsUserName(int32_t type) const { return UserQuaroInfo::IsUserName(CountryCode, type); }

void UserQuaroManager::SetCountry(const std::string& countryCode, const std::string& area) {
  CountryCode = countryCode;
  Area = area;
}

void UserQuaroManager::ApplyRegistration(const std::string& userUuid) {
  if (HasRecord("ApplyRegistration")) _record->UUId = userUuid;
}

void UserQuaroManager::ApplyConfiguration(const ConfigQuaroS2CData& config) {
  if (!HasRecord("ApplyConfiguration")) return;
  // Stored before it is prepared, because PrepareConfiguration works on the record's own copy and
  // not on the argument.
  _record->ConfigQuaroS2CData = config;
  PrepareConfiguration();
}

void UserQuaroManager::PrepareConfiguration() {
  if (!_record || !_record->ConfigQuaroS2CData) return;
  // A reference, so that Init below prepares the configuration inside the record. Through a copy,
  // its work would be lost.
  ConfigQuaroS2CData& config = *_record->ConfigQuaroS2CData;
  _inventory.RefillDailyCoinGifts(config.EDTimes);
  if (IsFirstGame) _wallet.SetStartingCoins(config.CoinInitCount);
  config.Init();
}

void UserQuaroManager::ApplyCashStatus(const std::string& balance, std::optional<int32_t> car2048Count,
                                       std::optional<int32_t> loginDays) {
  if (!HasRecord("ApplyCashStatus")) return;
  // A balance that cannot be read does not stop the rest: the car count and login days are still
  // taken. An absent value leaves the old one, which differs from an answer of 0.
  if (!_wallet.MirrorCash(balance))
    runtime::Log::Error("UserQuaroManager.ApplyCashStatus: the balance \"" + balance +
                        "\" is not a decimal number; the gold balance stays as it was");
  if (car2048Count) _inventory.SetCar2048Count(*car2048Count);
  if (loginDays) LoginDays = *loginDays;
}

void UserQuaroManager::AccountReady() {
  IsInitDone = true;
  RealTimeSaveData();
}

// Returns false when there is no record, when saving is blocked, or when the store is absent or
// refuses the write. The board snapshot and SerializeObject must both run before the text is made,
// or the text would miss what they put into the record.
bool UserQuaroManager::SaveData() {
  if (!_record) return false;
  if (_saveBlocked) {
    runtime::Log::Error("UserQuaroManager.SaveData: not saved, the unreadable stored record could not be copied aside");
    return false;
  }
  if (Links.SaveEnemyContainer) Links.SaveEnemyContainer();
  _record->SerializeObject();
  const std::string text = UserDataText::Write(*_record);
  // The store can be absent when UseRecord supplied a record before Init opened one.
  const bool written = _store && _store->SetString(kUserDataKey, text);
  // Logged whether or not the write succeeded, so this line alone does not prove a save.
  if (runtime::Log::DevMode()) DebugUtil::Log("SaveData: " + ForLog(*_record));
  return written;
}

// The result of SaveData is dropped here; a caller that must know whether the record was written
// calls SaveData itself.
void UserQuaroManager::RealTimeSaveData() {
  if (Links.IsIOS) SaveData();
}
