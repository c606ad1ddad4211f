// The player record: first start, returning player, save and reload, the unreadable-record rule,
// the reset after a failed level, and what the development log may show.
#include <gtest/gtest.h>

#include "game/records/UserDataJson.h"
#include "runtime/core/Log.h"
#include "tests/game/profile/ProfileFixture.h"
#include "tests/support/ProfileAccess.h"

namespace {

using profiletest::ProfileTest;

// A store that keeps nothing: every write fails, as a full disk would.
class RefusingStore final : public runtime::KeyValueStore {
public:
  // The given text comes back for "UserData" alone. Another key reads as empty, and HasKey agrees
  // with that, so a test controls exactly what Init finds.
  explicit RefusingStore(std::string userData) : _userData(std::move(userData)) {}
  std::string GetString(std::string_view key) override { return key == "UserData" ? _userData : ""; }
  bool SetString(std::string_view, std::string_view) override { return false; }
  bool HasKey(std::string_view key) override { return key == "UserData"; }
  bool DeleteKey(std::string_view) override { return false; }

private:
  // Fixed for the life of the store, because SetString and DeleteKey return false without touching
  // it.
  std::string _userData;
};

// Start runs Init against a store with no record, so these are the values a record has before play
// changes it. The two codes come from the native side, the two car stocks from the global table.
TEST_F(ProfileTest, FirstStart_NewRecordWithNativeCodesAndDefaultStock) {
  auto& user = Start();
  EXPECT_TRUE(user.IsFirstGame);
  const UserData& r = Record();
  EXPECT_EQ(r.UUId, "device-id-7");
  EXPECT_EQ(r.SignCount, "group-3");
  EXPECT_FALSE(r.ConfigQuaroS2CData.has_value());
  EXPECT_EQ(r.Score, 150);
  EXPECT_EQ(r.GameLevel, 1);
  EXPECT_EQ(r.Level, 1);
  EXPECT_EQ(r.CarId, 1);
  EXPECT_EQ(r.SceneId, 1);
  EXPECT_EQ(r.GetCarIds, std::vector<int32_t>{1});
  EXPECT_EQ(r.GetSceneIds, std::vector<int32_t>{1});
  EXPECT_TRUE(r.IsOnBGM && r.IsOnAudio && r.IsVibrate && r.InfoRedPoint);
  EXPECT_EQ(r.CarMaxNumber, 128);
  EXPECT_EQ(r.BombCarCount, 3);    // defaulExplodedCarCount
  EXPECT_EQ(r.DoubleCarCount, 4);  // defaultDoubleCarCount
  EXPECT_EQ(r.Coin, 0);
  EXPECT_TRUE(r.EnemyKeyInfos.empty());
  EXPECT_FALSE(r.UserQuaroInfo.has_value());
  EXPECT_TRUE(user.IsGuiding());
  EXPECT_TRUE(Stored().empty());  // nothing is written until the first save
}

// The steps are done by hand because the cut-down table has to be in place before Init looks up
// the stocks. Its only entry is scorePerMerge, so both lookups miss.
TEST_F(ProfileTest, FirstStart_WithoutAStockInTheTable_HoldsMinusOne) {
  NewRun();
  tablestest::LoadTables(tablestest::With(tablestest::StandardTables(), "global.json",
                                          R"({"list": [{"id": 1, "type": "scorePerMerge", "parameter": "10"}]})"));
  User().UseStore(std::make_unique<runtime::MemoryKeyValueStore>());
  runtime::Log::Capture capture;
  User().Init();
  // A missed lookup puts -1 into the record itself, which stays distinct from a stock of 0 that
  // was used up.
  EXPECT_EQ(Record().BombCarCount, -1);
  EXPECT_EQ(Record().DoubleCarCount, -1);
  EXPECT_TRUE(capture.Contains("GlobalTable not find type: defaulExplodedCarCount"));
}

// The text goes straight into the store between two starts, so the second Init reads a record that
// SaveData did not write. The key "Unknown" is skipped and does not make the record unreadable.
TEST_F(ProfileTest, ReturningPlayer_MissingKeysKeepNewRecordValues) {
  Start();
  ASSERT_TRUE(User().Store()->SetString("UserData", R"({"Coin": 75, "GetCarIds": [1, 3], "Unknown": {"x": 1}})"));
  auto& user = Start();
  EXPECT_FALSE(user.IsFirstGame);
  EXPECT_EQ(Record().Coin, 75);
  EXPECT_EQ(Record().Score, 150);        // no "Score" key: the new-record value
  EXPECT_EQ(Record().CarMaxNumber, 0);   // no "CarMaxNumber" key: 0, not the reset value
  EXPECT_EQ(Record().GetCarIds, (std::vector<int32_t>{1, 3}));
  EXPECT_FALSE(Record().UUId.has_value());  // a returning record keeps what it has
}

// The values set here differ from a first start's, for example Score 987 against 150, so a field
// lost on the way shows up as its default.
TEST_F(ProfileTest, SaveAndReload_KeepsEveryField_InDeclarationOrder) {
  Start();
  UserData& r = Record();
  r.UUId = "server-id-42";
  ConfigQuaroS2CData config;
  config.CoinInitCount = 70;
  config.LDCfg = "3_1";
  config.KS = "k";
  config.AdData = "0-*_0_0";
  r.ConfigQuaroS2CData = config;
  r.Coin = 1234;
  // 1234 cents must appear in the text as the number 12.34 and come back as 1234.
  r.Gold.cents = 1234;
  r.GameLevel = 9;
  r.Level = 7;
  r.Score = 987;
  r.BestScore = 1000;
  r.Exp = 55;
  r.GuideIndex = 2;
  r.IsOnBGM = false;
  r.IsOnAudio = false;
  r.IsVibrate = false;
  r.CarId = 3;
  r.SceneId = 2;
  r.BombCarCount = 5;
  r.DoubleCarCount = 6;
  r.Car2048Count = 2;
  r.GetCoinRemainTimes = 4;
  // This number is too large for 32 bits, so it also checks that the field stays 64 bits wide
  // through the text.
  r.GetCoinLastTime = 1767225600123;
  r.LuckyDrawCount = 2;
  r.CarMaxNumber = 512;
  r.GetCarIds = {1, 3};
  r.GetSceneIds = {1, 2};
  // The constructor takes the local position, rotation and scale, and the world values are set
  // afterwards. glm::quat takes w first, so (0, 0, 1, 0) means y = 1, a half turn about y.
  GameLogic::TransformCopy placement({1.5f, 0.25f, -3.0f}, glm::quat(0.0f, 0.0f, 1.0f, 0.0f), {1.0f, 1.0f, 1.0f});
  placement.position = {1.5f, 0.75f, 30.0f};
  placement.rotation = glm::quat(0.70710677f, 0.0f, 0.70710677f, 0.0f);
  GameLogic::EnemyKeyInfo car(placement, 64, true);
  car.IsCoinCar = true;
  r.EnemyKeyInfos = {car, GameLogic::EnemyKeyInfo(GameLogic::TransformCopy(), 4, false)};
  r.MergeCount = 11;
  r.MergeRewardForcePopVTimes = 1;
  r.GetMergeRewardTimes = 8;
  r.UserQuaroInfo = UserQuaroInfo{"Ana Souza", "11987654321", "ana@example.com", "agência 1", 1};
  r.InfoRedPoint = false;
  ASSERT_TRUE(User().SaveData());
  // Taken after SaveData, because the text is compared with the reloaded record further down.
  const std::string saved = Stored();

  // The stored object's keys come in the record's order.
  runtime::json::Json json;
  // The key check relies on Json iterating in the order read. A type that sorted its keys would
  // fail against this list, which is not alphabetical.
  ASSERT_TRUE(runtime::json::ParseText(saved, json));
  std::vector<std::string> keys;
  for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
  const std::vector<std::string> order = {
      "UUId", "SignCount", "ConfigQuaroS2CData", "Coin", "Gold", "GameLevel", "Level", "Score", "BestScore", "Exp",
      "GuideIndex", "IsOnBGM", "IsOnAudio", "IsVibrate", "CarId", "SceneId", "BombCarCount", "DoubleCarCount",
      "Car2048Count", "GetCoinRemainTimes", "GetCoinLastTime", "LuckyDrawCount", "CarMaxNumber", "GetCarIds",
      "GetSceneIds", "EnemyKeyInfos", "MergeCount", "MergeRewardForcePopVTimes", "GetMergeRewardTimes",
      "UserQuaroInfo", "InfoRedPoint"};
  EXPECT_EQ(keys, order);
  EXPECT_EQ(json["Gold"].dump(), "12.34");
  EXPECT_EQ(json["EnemyKeyInfos"][0]["Trans"].size(), 1u);  // only the storable copy
  // The five are local position, local rotation, local scale, world position and world rotation.
  EXPECT_EQ(json["EnemyKeyInfos"][0]["Trans"]["CustomVector3s"].size(), 5u);

  auto& again = Start();
  EXPECT_FALSE(again.IsFirstGame);
  // Writing the reloaded record again must give the same text, which covers the fields that are
  // not checked one by one below.
  EXPECT_EQ(runtime::ToJsonText(Record()), saved);
  const UserData& back = Record();
  EXPECT_EQ(back.ConfigQuaroS2CData->LDCfg, "3_1");
  EXPECT_EQ(back.ConfigQuaroS2CData->CoinInitCount, 70);
  // EDTimes was not set above, so 10 is the config's own default, carried through the save.
  EXPECT_EQ(back.ConfigQuaroS2CData->EDTimes, 10);
  EXPECT_EQ(back.UserQuaroInfo->UserEmail, "ana@example.com");
  EXPECT_EQ(back.UserQuaroInfo->ChannelType, 1);
  EXPECT_EQ(back.Gold.cents, 1234);
  EXPECT_EQ(back.GetCoinLastTime, 1767225600123);
  EXPECT_EQ(back.GetCarIds, (std::vector<int32_t>{1, 3}));
  ASSERT_EQ(back.EnemyKeyInfos.size(), 2u);
  const auto& t = back.EnemyKeyInfos[0].Trans;
  EXPECT_EQ(back.EnemyKeyInfos[0].CarNumber, 64);
  EXPECT_TRUE(back.EnemyKeyInfos[0].IsRedCar);
  EXPECT_TRUE(back.EnemyKeyInfos[0].IsCoinCar);
  EXPECT_EQ(t.localPosition, glm::vec3(1.5f, 0.25f, -3.0f));
  // With y stored as 1, w comes back as sqrt(1 - 1) = 0.
  EXPECT_EQ(t.localRotation, glm::quat(0.0f, 0.0f, 1.0f, 0.0f));
  EXPECT_EQ(t.localScale, glm::vec3(1.0f));
  EXPECT_EQ(t.position, glm::vec3(1.5f, 0.75f, 30.0f));
  // The stored rotation keeps x, y, z; w comes back from them (a quarter turn about y).
  EXPECT_EQ(t.rotation, glm::quat(0.70710677f, 0.0f, 0.70710677f, 0.0f));
}

// The hook replaces the board list while SaveData is running. Finding car 16 in the stored text
// shows that the hook ran before the text was built; run later, the save would hold the previous
// board.
TEST_F(ProfileTest, Save_TakesTheBoardSnapshotFirst) {
  Start();
  int snapshots = 0;
  User().Links.SaveEnemyContainer = [&] {
    ++snapshots;
    Record().EnemyKeyInfos = {GameLogic::EnemyKeyInfo(GameLogic::TransformCopy({1, 2, 3}, {}, {1, 1, 1}), 16, false)};
  };
  ASSERT_TRUE(User().SaveData());
  EXPECT_EQ(snapshots, 1);
  EXPECT_NE(Stored().find(R"("CarNumber":16)"), std::string::npos);
  EXPECT_NE(Stored().find(R"({"X":1.0,"Y":2.0,"Z":3.0})"), std::string::npos);
}

// UseStore alone loads no record. SaveData then returns false and leaves the key absent, so a
// store that has yet to be read is not overwritten with a blank record.
TEST_F(ProfileTest, SaveBeforeInit_DoesNothing) {
  User().UseStore(std::make_unique<runtime::MemoryKeyValueStore>());
  EXPECT_FALSE(User().SaveData());
  EXPECT_FALSE(User().Store()->HasKey("UserData"));
}

TEST_F(ProfileTest, UnreadableRecord_IsKeptAside_AndTheGameStartsAfresh) {
  Start();
  Record().Coin = 500;
  ASSERT_TRUE(User().SaveData());
  // The first 40 characters lose the closing brace, so the text no longer parses.
  const std::string damaged = Stored().substr(0, 40);  // a write cut short
  ASSERT_TRUE(User().Store()->SetString("UserData", damaged));

  runtime::Log::Capture capture;
  auto& user = Start();
  EXPECT_TRUE(user.IsFirstGame);
  EXPECT_EQ(Record().Coin, 0);
  EXPECT_EQ(Stored("UserData.unreadable"), damaged);
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_NE(capture.Errors()[0].find("kept under \"UserData.unreadable\""), std::string::npos);
  EXPECT_EQ(capture.Errors()[0].find(damaged), std::string::npos);  // the text itself is not logged
  EXPECT_EQ(Stored(), damaged);                                     // untouched until the next save

  // A second, different unreadable text does not replace the first copy.
  ASSERT_TRUE(User().Store()->SetString("UserData", "[]"));
  // "[]" is valid JSON but not an object, so the rule covers text of the wrong shape as well as
  // text cut short.
  Start();
  EXPECT_EQ(Stored("UserData.unreadable"), damaged);
  // The plain name is taken by the first copy, so the second one gets the suffix ".1".
  EXPECT_EQ(Stored("UserData.unreadable.1"), "[]");
  ASSERT_TRUE(User().SaveData());
  // The save replaces the bad text under "UserData" with a record that can be read again.
  EXPECT_TRUE(runtime::FromJsonText<UserData>(Stored()).has_value());
}

TEST_F(ProfileTest, UnreadableRecord_ThatCannotBeCopied_IsNeverOverwritten) {
  // The text lacks its closing brace, and the store refuses the copy that would keep it aside.
  User().UseStore(std::make_unique<RefusingStore>("{\"Coin\": 5"));
  runtime::Log::Capture capture;
  User().Init();
  EXPECT_TRUE(User().IsFirstGame);
  EXPECT_NE(capture.Errors()[0].find("this run will not save"), std::string::npos);
  // Cleared so that the count below covers only what SaveData logs, not the error from Init.
  capture.Clear();
  EXPECT_FALSE(User().SaveData());
  EXPECT_EQ(capture.Errors().size(), 1u);
}

// The reference r is taken before the reset and read after it, so the record has to be changed in
// place and not replaced by another object.
TEST_F(ProfileTest, ContinueAfterFailedLevel_ResetsOnlyTheRun) {
  Start();
  UserData& r = Record();
  r.CarMaxNumber = 1024;
  r.BombCarCount = 7;
  r.DoubleCarCount = 0;
  r.Coin = 300;
  r.Gold.cents = 250;
  r.Level = 6;
  r.Exp = 40;
  r.GameLevel = 12;
  User().PassLevelFailed();
  EXPECT_EQ(r.CarMaxNumber, 128);
  // The stocks are set to the table values, not topped up: 7 drops to 3 and 0 rises to 4.
  EXPECT_EQ(r.BombCarCount, 3);
  EXPECT_EQ(r.DoubleCarCount, 4);
  EXPECT_EQ(r.Coin, 300);
  EXPECT_EQ(r.Gold.cents, 250);
  EXPECT_EQ(r.Level, 6);
  EXPECT_EQ(r.Exp, 40);
  EXPECT_EQ(r.GameLevel, 12);
}

// The same save is looked at twice: the log line must hide the details, while the store must keep
// them or the player would lose the account data.
TEST_F(ProfileTest, DevelopmentLog_ShowsTheSavedRecord_WithoutAccountDetailsOrUuid) {
  Start();
  Record().UUId = "0f8e3c1a-7b2d-4e6f-9a1b-2c3d4e5f6a7b";
  Record().UserQuaroInfo = UserQuaroInfo{"Ana Souza", "11987654321", "ana@example.com", "", 0};
  runtime::Log::SetDevMode(true);
  runtime::Log::Capture capture;
  ASSERT_TRUE(User().SaveData());
  runtime::Log::SetDevMode(false);
  std::string line;
  // rfind with position 0 matches only at the start of a line, so this picks the last line that
  // begins with "SaveData: ".
  for (const auto& l : capture.Lines())
    if (l.text.rfind("SaveData: ", 0) == 0) line = l.text;
  ASSERT_FALSE(line.empty());
  // The searches use fragments, so a detail that was only partly masked would still be found.
  EXPECT_EQ(line.find("Ana"), std::string::npos);
  EXPECT_EQ(line.find("1198765"), std::string::npos);
  EXPECT_EQ(line.find("ana@"), std::string::npos);
  EXPECT_NE(line.find(R"("UserName":"<hidden>")"), std::string::npos);
  // An empty detail is shown as empty, not as hidden, so the log still tells that it was not
  // filled in.
  EXPECT_NE(line.find(R"("ExtInfo":"")"), std::string::npos);
  EXPECT_EQ(line.find("0f8e3c1a"), std::string::npos);
  EXPECT_NE(line.find(R"("UUId":"<hidden>")"), std::string::npos);
  EXPECT_NE(Stored().find("ana@example.com"), std::string::npos);  // the store keeps the real details
  EXPECT_NE(Stored().find("0f8e3c1a-7b2d"), std::string::npos);
}

TEST_F(ProfileTest, AccountChain_StartsFromInit_AndIsInitDoneWaitsForIt) {
  runtime::Log::SetDevMode(true);
  runtime::Log::Capture capture;
  auto& user = Start();
  runtime::Log::SetDevMode(false);
  EXPECT_FALSE(user.IsInitDone);
  EXPECT_TRUE(capture.Contains("account chain (Register) is not connected; IsInitDone stays false"));

  // Saved so that the next run has a stored config to find.
  Record().ConfigQuaroS2CData = ConfigQuaroS2CData{};
  ASSERT_TRUE(user.SaveData());
  NewRun();
  tablestest::LoadTables();
  bool sawStoredConfig = false;
  User().UseStore(OpenStore());
  // The hook has to be set before Init, which is what calls it.
  User().Links.StartAccountChain = [&](UserQuaroManager& u) {
    // Read inside the hook, so it tells whether the record was already loaded when the chain
    // started.
    sawStoredConfig = ProfileTestAccess::Slot()->ConfigQuaroS2CData.has_value();
    u.IsInitDone = true;
  };
  User().Init();
  EXPECT_TRUE(sawStoredConfig);
  EXPECT_TRUE(User().IsInitDone);
}

// The first AddCoin leaves the store empty. After the switch the second one writes 20, the sum of
// both, because the unsaved 10 was still in the record.
TEST_F(ProfileTest, IOSBuilds_SaveAfterEveryBalanceChange_OthersDoNot) {
  Start();
  User().AddCoin(10, false, false);
  EXPECT_TRUE(Stored().empty());
  User().Links.IsIOS = true;
  User().AddCoin(10, false, false);
  EXPECT_NE(Stored().find(R"("Coin":20)"), std::string::npos);
  // The amount arrives as text and is stored as a JSON number without a trailing zero.
  User().SetGold("3.5", false);
  EXPECT_NE(Stored().find(R"("Gold":3.5)"), std::string::npos);
}

}  // namespace
