#pragma once
// A profile test world: the standard small tables, a real store, the native codes, and a HUD that
// records what it was told.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/profile/IMainHud.h"
#include "game/profile/UserQuaroManager.h"
#include "game/tables/TextTable.h"
#include "runtime/core/Application.h"
#include "runtime/services/KeyValueStore.h"
#include "runtime/services/SqliteKeyValueStore.h"
#include "tests/game/tables/TableFixture.h"
#include "tests/support/ProfileAccess.h"
#include "game/shell/GameContext.h"

namespace profiletest {

struct HudCall {
  std::string what;
  bool isShowTip = false;
  double amount = 0;
  friend bool operator==(const HudCall&, const HudCall&) = default;
};

class RecordingHud final : public IMainHud {
public:
  void RefreshCoin(bool isShowTip, int32_t addCoin) override { calls.push_back({"coin", isShowTip, double(addCoin)}); }
  void RefreshGold(bool isShowTip, int64_t addCents) override { calls.push_back({"gold", isShowTip, double(addCents)}); }
  void RefreshSkinRedPoint() override { calls.push_back({"skin", false, 0}); }
  std::vector<HudCall> calls;
};

class ProfileTest : public ::testing::Test {
protected:
  void SetUp() override {
    NewRun();
    tablestest::LoadTables();
  }
  void TearDown() override {
    TextLanguage::SetSource(nullptr);
    _context.reset();
  }

  // The run so far ends (its store is closed) and a new game context begins, with the record's
  // store in memory (or `backEnds`): fresh managers, nothing loaded.
  void NewRun(GameContext::BackEnds backEnds = GameContext::NullBackEnds()) {
    _context.reset();
    _context = std::make_unique<GameContext>(std::move(backEnds));
  }

  static UserQuaroManager& User() { return UserQuaroManager::Instance(); }
  static UserData& Record() { return *ProfileTestAccess::Slot(); }

  // The SQLite store of this test's data folder (opened afresh each call, as a new run would).
  std::unique_ptr<runtime::KeyValueStore> OpenStore() {
    auto store = runtime::SqliteKeyValueStore::Open(_dir / "store.db");
    EXPECT_NE(store, nullptr);
    return store;
  }
  // A run of the game: a fresh manager on the test's store, started with `country`.
  UserQuaroManager& Start(const std::string& country = "US") {
    GameContext::BackEnds backEnds;
    backEnds.store = OpenStore();
    NewRun(std::move(backEnds));
    tablestest::LoadTables();
    auto& user = User();
    user.CountryCode = country;
    user.Links.GetIDCode = [] { return std::string("device-id-7"); };
    user.Links.GetGroupCode = [] { return std::string("group-3"); };
    user.Links.MainHud = [this]() -> IMainHud* { return &hud; };
    user.Init();
    return user;
  }
  // What the store holds under `key`, read through the running manager's store.
  static std::string Stored(const std::string& key = UserQuaroManager::kUserDataKey) {
    return User().Store()->GetString(key);
  }

  tablestest::TempDir _dir;
  RecordingHud hud;
  std::unique_ptr<GameContext> _context;
};

}  // namespace profiletest
