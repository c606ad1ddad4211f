// Table look-ups: global values, hero pools, experience per level, texts by language, unlocks.
#include <gtest/gtest.h>

#include "game/base/TableNumbers.h"
#include "game/tables/GlobalTable.h"
#include "game/tables/LevelExpTable.h"
#include "game/tables/LevelTable.h"
#include "game/tables/TableQuaroManager.h"
#include "game/tables/TextTable.h"
#include "game/tables/UnlockTable.h"
#include "runtime/core/Application.h"
#include "runtime/core/Log.h"
#include "tests/game/tables/TableFixture.h"
#include "game/shell/GameContext.h"

namespace {

// Each test gets a fresh GameContext on null back ends. TearDown clears the language source first,
// because the tests install lambdas that hold a local string by reference, and that string is gone
// by the time TearDown runs.
class Lookups : public ::testing::Test {
protected:
  void SetUp() override { _context = std::make_unique<GameContext>(GameContext::NullBackEnds()); }
  std::unique_ptr<GameContext> _context;
  void TearDown() override {
    TextLanguage::SetSource(nullptr);
    _context.reset();
  }
};

GlobalTable Globals() {
  GlobalTable table;
  // Records 1 and 6 share the type "count", so reading 7 rather than 99 shows that the earlier
  // record wins. The malformed rows have ids 4 and 5 but sit at positions 3 and 4.
  table.list = {{1, "count", "7"}, {2, "ratio", "0.25"}, {3, "range", "20|40"}, {4, "broken", "1,5"},
                {5, "brokenList", "3|x"}, {6, "count", "99"}};
  return table;
}

TEST_F(Lookups, GlobalValues_ReadAsTheirTypes_FirstRecordWins) {
  runtime::Log::Capture capture;
  const GlobalTable table = Globals();
  EXPECT_EQ(table.GetGlobalInfoValueIntByType("count"), 7);
  EXPECT_FLOAT_EQ(table.GetGlobalInfoValueFloatByType("ratio"), 0.25f);
  EXPECT_EQ(table.GetGlobalInfoValueListIntByType("range"), (std::vector<int32_t>{20, 40}));
  ASSERT_NE(table.GetGlobalInfoById(3), nullptr);
  EXPECT_EQ(table.GetGlobalInfoById(3)->type, "range");
  EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(Lookups, GlobalValues_MissingType_MinusOneOrNone_WithOneErrorLine) {
  const GlobalTable table = Globals();
  {
    // Each look-up has a capture in its own block, so a count of one belongs to that look-up
    // alone.
    runtime::Log::Capture capture;
    EXPECT_EQ(table.GetGlobalInfoValueIntByType("nothing"), -1);
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"GlobalTable not find type: nothing"});
  }
  {
    runtime::Log::Capture capture;
    EXPECT_EQ(table.GetGlobalInfoValueFloatByType("nothing"), -1.0f);
    EXPECT_EQ(capture.Errors().size(), 1u);
  }
  {
    runtime::Log::Capture capture;
    // A list can answer "nothing" through an empty optional, while the int and float look-ups have
    // only -1 to signal a miss.
    EXPECT_FALSE(table.GetGlobalInfoValueListIntByType("nothing").has_value());
    EXPECT_EQ(capture.Errors().size(), 1u);
  }
  {
    runtime::Log::Capture capture;
    EXPECT_EQ(table.GetGlobalInfoById(42), nullptr);
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"GlobalTable not find id: 42"});
  }
}

TEST_F(Lookups, GlobalValues_MalformedText_NamesRowAndField) {
  const GlobalTable table = Globals();
  {
    runtime::Log::Capture capture;
    EXPECT_EQ(table.GetGlobalInfoValueFloatByType("broken"), -1.0f);
    ASSERT_EQ(capture.Errors().size(), 1u);
    // The number in brackets is the position in the list counted from zero, not the id: the record
    // with id 4 is reported as list[3].
    EXPECT_EQ(capture.Errors()[0], "GlobalTable list[3] (type broken), field parameter: \"1,5\" is not a decimal number");
  }
  {
    runtime::Log::Capture capture;
    EXPECT_FALSE(table.GetGlobalInfoValueListIntByType("brokenList").has_value());
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("GlobalTable list[4] (type brokenList), field parameter: piece \"x\""),
              std::string::npos);
  }
}

TEST_F(Lookups, Numbers_AreReadTheSameInEveryLocale) {
  struct Case {
    const char* text;
    bool isInt;
    int32_t intValue;
    bool isFloat;
    float floatValue;
  };
  // An int refuses a fraction instead of cutting it, so "7.9" is no int at all. "2147483648" is
  // one above the int32 maximum and reads only as a float, while "1e60" is too large for a float
  // as well. Spaces around a number are accepted, but trailing letters, a comma, a double sign,
  // "inf" and "nan" are not.
  const Case cases[] = {
      {"12", true, 12, true, 12.0f},        {" -3 ", true, -3, true, -3.0f},   {"+7", true, 7, true, 7.0f},
      {"7.9", false, 0, true, 7.9f},        {"1.5", false, 0, true, 1.5f},     {"1,5", false, 0, false, 0},
      {"", false, 0, false, 0},             {"abc", false, 0, false, 0},       {"inf", false, 0, false, 0},
      {"nan", false, 0, false, 0},          {"2147483648", false, 0, true, 2147483648.0f},
      {"1e3", false, 0, true, 1000.0f},     {"1e60", false, 0, false, 0},      {"3x", false, 0, false, 0},
      {"+-1", false, 0, false, 0},
  };
  for (const auto& c : cases) {
    int32_t i = 0;
    float f = 0;
    EXPECT_EQ(TableNumbers::ParseInt32(c.text, i), c.isInt) << c.text;
    // The output is compared only after a successful parse; the test promises nothing about its
    // value after a refusal.
    if (c.isInt) EXPECT_EQ(i, c.intValue) << c.text;
    EXPECT_EQ(TableNumbers::ParseFloat(c.text, f), c.isFloat) << c.text;
    if (c.isFloat) EXPECT_FLOAT_EQ(f, c.floatValue) << c.text;
  }
}

TEST_F(Lookups, WeightPool_RepeatsEachNumberByItsCount_InTextOrder) {
  struct Case {
    const char* weight;
    std::vector<int32_t> pool;
  };
  // Each piece is number_count, and pieces are split by a bar: "2_5|4_3" gives five 2s, then three
  // 4s. The order follows the text and not the size, so "16_1|8_2" starts with 16. A count of zero
  // is valid and adds nothing, which leaves "4_0|8_1" with a single 8.
  const Case cases[] = {{"2_5|4_3", {2, 2, 2, 2, 2, 4, 4, 4}},
                        {"8_3|16_1", {8, 8, 8, 16}},
                        {"16_1|8_2", {16, 8, 8}},
                        {"4_0|8_1", {8}}};
  for (const auto& c : cases) {
    LevelInfo info;
    info.weight = c.weight;
    // Comparing whole optionals checks presence and contents together, so a missing pool fails the
    // test without being dereferenced.
    EXPECT_EQ(info.getWeightCarPool(), std::optional(c.pool)) << c.weight;
  }
}

TEST_F(Lookups, WeightPool_Malformed_NoPoolAndAnErrorNamingRowAndField) {
  // Besides missing, extra and non-numeric parts, the list has a trailing bar that leaves an empty
  // piece, a negative count, and a count of 999999999 that must be refused instead of filling
  // memory.
  for (const char* weight : {"", "8", "8_x", "8_3|", "8_3_1", "8_-1", "a_1", "8_999999999"}) {
    LevelInfo info;
    info.target = 256;
    info.weight = weight;
    // Row and target are set because the error message is built from them: 5 becomes list[5] and
    // 256 becomes (target 256).
    info.Row = 5;
    runtime::Log::Capture capture;
    EXPECT_FALSE(info.getWeightCarPool().has_value()) << weight;
    ASSERT_EQ(capture.Errors().size(), 1u) << weight;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // check that leaves the rest of the message free.
    EXPECT_EQ(capture.Errors()[0].rfind("LevelTable list[5] (target 256), field weight: ", 0), 0u) << capture.Errors()[0];
  }
}

TEST_F(Lookups, LevelTable_MissingTarget_LogsAndAnswersNone) {
  LevelTable table;
  table.list = {{8, "4_1"}, {16, "4_2"}};
  runtime::Log::Capture capture;
  EXPECT_EQ(table.GetLevelInfoByLevel(16)->weight, "4_2");
  EXPECT_EQ(table.GetLevelInfoByLevel(32), nullptr);
  // The capture covers both look-ups, so the single line also shows that finding target 16 logged
  // nothing.
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"LevelTable not find target: 32"});
}

LevelExpTable ThirtyLevels() {
  LevelExpTable table;
  // Level n needs 10 * n, except that level 30 needs 500 instead of 300, which makes the last
  // requirement easy to tell apart from the regular steps.
  for (int level = 1; level <= 30; ++level) table.list.push_back({level, level, level == 30 ? 500 : 10 * level});
  return table;
}

TEST_F(Lookups, ExperienceNeeded_PerPlayerLevel) {
  const LevelExpTable table = ThirtyLevels();
  EXPECT_EQ(table.GetTotalExpByPlayerLevel(1), 20);    // the record of level 2
  EXPECT_EQ(table.GetTotalExpByPlayerLevel(29), 500);  // the record of level 30
  EXPECT_EQ(table.GetTotalExpByPlayerLevel(30), 500);  // beyond the table: the last requirement
  EXPECT_EQ(table.GetTotalExpByPlayerLevel(75), 500);

  LevelExpTable gappy;
  // Ids and levels part ways after the gap: id 3 holds level 4. Player level 3 must find 90 by the
  // level field, since a search for id 4 would give 120. A hole inside the table answers 0, unlike
  // a level past its end, which repeats the last requirement.
  gappy.list = {{1, 1, 0}, {2, 2, 50}, {3, 4, 90}, {4, 5, 120}};
  EXPECT_EQ(gappy.GetTotalExpByPlayerLevel(2), 0);  // no record of level 3
  EXPECT_EQ(gappy.GetTotalExpByPlayerLevel(3), 90);
}

TEST_F(Lookups, ExperienceRecord_BeyondTheTable_GrowsByTenPerLevel) {
  const LevelExpTable table = ThirtyLevels();
  // Level 35 is five past the last record, so its need is 500 + 5 * 10 = 550. The record is made
  // up for the answer and keeps id 0.
  EXPECT_EQ(table.GetLevelInfoByLevel(35).exp, 550);
  EXPECT_EQ(table.GetLevelInfoByLevel(35).level, 35);
  EXPECT_EQ(table.GetLevelInfoByLevel(35).id, 0);
  EXPECT_EQ(table.GetLevelInfoByLevel(7).exp, 70);
  EXPECT_EQ(table.list.size(), 30u);  // nothing was added

  runtime::Log::Capture capture;
  // An empty table has no last record to grow from, so the answer is 0 experience and one error.
  EXPECT_EQ(LevelExpTable{}.GetLevelInfoByLevel(3).exp, 0);
  EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST_F(Lookups, Text_PicksTheLanguageColumn_FallsBackToEnglish) {
  TextInfo info;
  info.Index = 7;
  info.zh = "车";
  info.en = "Cars";
  info.pt = "Carros";
  info.fil = "";
  struct Case {
    const char* language;
    const char* text;
  };
  // A known language with an empty column falls back to English, as "fil" and "ja" do. An unknown
  // code takes the zh column instead, and since codes are case-sensitive, "PT" counts as unknown.
  const Case cases[] = {{"pt", "Carros"}, {"en", "Cars"}, {"fil", "Cars"}, {"zh", "车"},
                        {"xx", "车"},     {"", "车"},     {"PT", "车"},    {"ja", "Cars"}};
  for (const auto& c : cases) EXPECT_EQ(info.TextFor(c.language), c.text) << c.language;

  // The zh column falls back to English too. With both empty the answer is empty text, although pt
  // still holds "Carros": no further column is tried.
  info.zh = "";
  EXPECT_EQ(info.TextFor("zh"), "Cars");
  info.en = "";
  EXPECT_EQ(info.TextFor("zh"), "");
}

TEST_F(Lookups, TextById_FollowsTheCurrentLanguage_AndAnswersTheIdWhenMissing) {
  TextTable table;
  TextInfo info;
  info.Index = 14;
  info.en = "Unlocks at level {0}";
  info.pt = "Desbloqueia no nível {0}";
  table.list = {info};
  std::string language = "pt";
  // The lambda reads the variable on each call, so assigning to it switches the language without
  // setting the source again.
  TextLanguage::SetSource([&] { return language; });
  EXPECT_EQ(table.GetTextById(14), "Desbloqueia no nível {0}");
  language = "en";
  EXPECT_EQ(table.GetTextById(14), "Unlocks at level {0}");
  runtime::Log::Capture capture;
  EXPECT_EQ(table.GetTextById(999), "999");
  // This checks lines of every level, not just errors: unlike the other tables, a missing text is
  // answered with its id and logs nothing.
  EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(Lookups, Unlocks_SplitIntoCarsAndScenes_CapitalCarIsAScene) {
  UnlockTable table;
  table.list = {{1, 1, "car", 1, 201, 0}, {2, 2, "Car", 5, 202, 10}, {3, 3, "scene", 1, 301, 20},
                {4, 4, "car", 2, 203, 30}};
  // Init sorts the rows into the two lists, so it runs after the list is filled. Row order is kept
  // within each, and only the exact type "car" goes to the cars.
  table.Init();
  ASSERT_EQ(table.CarUnlockInfos.size(), 2u);
  EXPECT_EQ(table.CarUnlockInfos[0].id, 1);
  EXPECT_EQ(table.CarUnlockInfos[1].id, 4);
  ASSERT_EQ(table.SceneUnlockInfos.size(), 2u);
  EXPECT_EQ(table.SceneUnlockInfos[0].id, 2);
  EXPECT_FALSE(table.SceneUnlockInfos[0].IsCar());

  // Car and scene numbers overlap: both kinds have a number 1, and the flag decides whether row 1
  // or row 3 is meant.
  EXPECT_EQ(table.GetUnlockInfoById(1, true)->id, 1);
  EXPECT_EQ(table.GetUnlockInfoById(1, false)->id, 3);
  runtime::Log::Capture capture;
  // Number 5 does exist, but on the "Car" row that was filed as a scene, so asking for it as a car
  // finds nothing.
  EXPECT_EQ(table.GetUnlockInfoById(5, true), nullptr);
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{"UnlockTable not find id: 5"});
}

TEST_F(Lookups, UnlockName_IsTheTextOfItsNameId_InTheCurrentLanguage) {
  tablestest::LoadTables();
  // Name() takes neither a table nor a language, so the shared tables are loaded and the language
  // source is set before it is called.
  const auto& unlocks = *TableQuaroManager::Instance().UnlockTable;
  std::string language = "pt";
  TextLanguage::SetSource([&] { return language; });
  EXPECT_EQ(unlocks.GetUnlockInfoById(1, true)->Name(), "Clássico");
  language = "fil";
  EXPECT_EQ(unlocks.GetUnlockInfoById(1, true)->Name(), "Classic");
  EXPECT_EQ(unlocks.GetUnlockInfoById(1, false)->Name(), "301");  // no such text
}

}  // namespace
