// The tables the game ships: the bundle the build packs from content/tables/ loads, and holds
// what the screens and rules ask of it.
#include <cstdlib>
#include <algorithm>
#include <set>

#include <gtest/gtest.h>

#include "game/records/CarNumberLadder.h"
#include "game/tables/TableQuaroManager.h"
#include "runtime/assets/Resources.h"
#include "runtime/core/Application.h"
#include "runtime/core/Log.h"
#include "game/shell/GameContext.h"

namespace {

// These tests read the packed content instead of hand-made rows. SetUp points the resources at the
// build's content folder and loads the shared table manager from it; TearDown takes the folder
// away again so that later tests do not find it.
class ShippedTables : public ::testing::Test {
protected:
  void SetUp() override {
    _context = std::make_unique<GameContext>(GameContext::NullBackEnds());
    // ctest names the build folder; a binary run by hand falls back to the one it was built in.
    const char* binary = std::getenv("QUARO_BINARY_DIR");
    // A variable that is set but empty counts as unset, otherwise the root would become
    // "/content".
    if (!binary || !*binary) binary = QUARO_BUILD_DIR;
    runtime::Resources::ClearRoots();
    runtime::Resources::AddRoot(std::string(binary) + "/content");
    runtime::Resources::Refresh();
    runtime::Log::Capture capture;
    // A fatal failure here makes gtest skip the test body, so no test reads tables that did not
    // load. The capture is opened before Init, so a load that succeeds but logs errors fails as
    // well.
    ASSERT_TRUE(TableQuaroManager::Instance().Init());
    ASSERT_TRUE(capture.Errors().empty());
  }
  std::unique_ptr<GameContext> _context;
  void TearDown() override {
    _context.reset();
    runtime::Resources::ClearRoots();
    runtime::Resources::Refresh();
  }
  static const TableQuaroManager& Tables() { return TableQuaroManager::Instance(); }
};

// The placeholders {0}, {1} ... that a text holds.
std::set<int> Placeholders(const std::string& text) {
  // Only one-digit placeholders are recognised, so "{10}" is passed over, and so is an unclosed
  // "{0". Being a set, the result ignores order and repeats: "{1} {0} {1}" gives 0 and 1.
  std::set<int> found;
  for (std::size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 1))
    if (at + 2 < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 1])) && text[at + 2] == '}')
      found.insert(text[at + 1] - '0');
  return found;
}

TEST_F(ShippedTables, EveryTextTheGameShows_InFiveLanguages_WithItsPlaceholders) {
  struct Need {
    int id;
    std::set<int> placeholders;
  };
  std::vector<Need> needs = {{2, {}},   {7, {}},   {8, {}},      {9, {}},   {10, {}},  {14, {0}}, {15, {0}},
                             {16, {0}}, {17, {}},  {18, {0}},    {41, {0, 1}}, {42, {0, 1}}, {43, {0}}, {44, {0}},
                             {45, {}},  {46, {}},  {47, {}},     {51, {}},  {52, {}},  {53, {}},  {54, {0}},
                             {55, {0}}, {56, {0}}, {57, {}},     {60, {0}}, {61, {0}}, {81, {}},  {95, {}},
                             {96, {}},  {106, {}}, {112, {0}},   {113, {}}, {114, {}}, {120, {}}};
  // The name of each unlock joins the list, so a skin added to the table needs its text too,
  // without an edit here. Names must hold no placeholders.
  for (const auto& unlock : Tables().UnlockTable->list) needs.push_back({unlock.name_id, {}});
  for (const auto& need : needs) {
    const TextInfo* info = nullptr;
    // The rows are searched directly, because GetTextById answers a missing id with the number as
    // text, which would pass for a filled one.
    for (const auto& row : Tables().TextTable->list)
      if (row.Index == need.id) info = &row;
    ASSERT_NE(info, nullptr) << "text " << need.id;
    for (const char* language : {"en", "pt", "es", "ja", "hi"}) {
      const std::string& text = info->TextFor(language);
      EXPECT_FALSE(text.empty()) << need.id << " " << language;
      // Comparing sets fails on a dropped placeholder as well as on an extra one, while each
      // language may place them in its own order.
      EXPECT_EQ(Placeholders(text), need.placeholders) << need.id << " " << language << ": " << text;
    }
    // This compares addresses, not words. TextFor returns a reference to the column it picked, so
    // a filled Portuguese column must be the one used, even where its wording equals the English.
    if (std::string(info->pt) != "") EXPECT_NE(&info->TextFor("pt"), &info->en);
  }
}

// Spanish says "auto" for a car on every screen, never "coche" on one of them.
TEST_F(ShippedTables, SpanishCallsACarByOneWord) {
  int autos = 0;
  for (const auto& row : Tables().TextTable->list) {
    std::string es = row.TextFor("es");
    // Lower-casing lets "Auto" at the start of a text match. The parameter is an unsigned char
    // because std::tolower is undefined for negative values, which bytes of accented letters may
    // have.
    std::transform(es.begin(), es.end(), es.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(es.find("coche"), std::string::npos) << row.Index << ": " << es;
    autos += es.find("auto") != std::string::npos;
  }
  // Without a minimum, the search for "coche" would also pass on a table that does not speak of
  // cars in Spanish at all.
  EXPECT_GE(autos, 5);
}

TEST_F(ShippedTables, Levels_RunFromEightTo2048_WithPoolsOfLadderNumbers) {
  const auto& levels = Tables().LevelTable->list;
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(levels.front().target, 8);
  EXPECT_EQ(levels.back().target, 2048);
  int32_t previous = 0;
  for (const auto& level : levels) {
    // Strictly rising targets also rule out duplicates, which a look-up by target could not tell
    // apart.
    EXPECT_GT(level.target, previous);
    previous = level.target;
    const auto pool = level.getWeightCarPool();
    ASSERT_TRUE(pool.has_value()) << level.target;
    ASSERT_FALSE(pool->empty());
    // Each number in a pool must have a rank on the ladder and stay below the level's own target:
    // for the first level, with target 8, an 8 in the pool would fail.
    for (int32_t number : *pool) {
      EXPECT_GE(GameLogic::CarNumberRank(number), 0) << number;
      EXPECT_LT(number, level.target);
    }
  }
}

TEST_F(ShippedTables, PlayerLevels_OneRecordEach_EachHarderThanTheLast) {
  const auto& levels = Tables().LevelExpTable->list;
  ASSERT_GE(levels.size(), 30u);
  const int count = static_cast<int>(levels.size());
  // Levels must run 1, 2, 3 without a hole, because GetTotalExpByPlayerLevel answers 0 when the
  // record of the next level is missing inside the table.
  for (std::size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(levels[i].level, static_cast<int32_t>(i) + 1);
  // The loop stops before the last level. That level has no next record and repeats the previous
  // requirement, so it would fail the strict growth checked below.
  for (int level = 1; level < count; ++level) {
    EXPECT_GT(Tables().LevelExpTable->GetTotalExpByPlayerLevel(level), 0) << level;
    if (level > 1)
      EXPECT_GT(Tables().LevelExpTable->GetTotalExpByPlayerLevel(level),
                Tables().LevelExpTable->GetTotalExpByPlayerLevel(level - 1));
  }
}

TEST_F(ShippedTables, Skins_EightCarsAndFourScenes_TheFirstOfEachFree) {
  const auto& unlocks = *Tables().UnlockTable;
  EXPECT_GE(unlocks.CarUnlockInfos.size(), 8u);
  EXPECT_GE(unlocks.SceneUnlockInfos.size(), 4u);
  for (const auto* list : {&unlocks.CarUnlockInfos, &unlocks.SceneUnlockInfos}) {
    // The new record owns skin 1 of each kind from level 1.
    ASSERT_FALSE(list->empty());
    EXPECT_EQ(list->front().unlock_id, 1);
    EXPECT_EQ(list->front().level, 1);
    std::set<int32_t> levels;
    for (const auto& info : *list) levels.insert(info.level);
    // At most one repeat of a level is allowed: eight cars must be spread over at least seven
    // different levels.
    EXPECT_GE(levels.size(), list->size() - 1) << "skins spread over levels";
  }
}

TEST_F(ShippedTables, EveryGlobalTheGameAsksFor_ReadsAsItsType) {
  runtime::Log::Capture capture;
  const auto& g = *Tables().GlobalTable;
  // The names come from GlobalTable's own constants, which ties the shipped rows to what the code
  // asks for. A missing or malformed row answers -1 and so fails the check for more than zero.
  for (auto type : {GlobalTable::defaulExplodedCarCount, GlobalTable::defaultDoubleCarCount,
                    GlobalTable::RewardVideoExplodedCarCount, GlobalTable::RewardVideoDoubleCarCount,
                    GlobalTable::defaulCarsCount, GlobalTable::scorePerMerge})
    EXPECT_GT(g.GetGlobalInfoValueIntByType(type), 0) << type;
  EXPECT_GT(g.GetGlobalInfoValueFloatByType(GlobalTable::comboTime), 0.0f);
  const float clear = g.GetGlobalInfoValueFloatByType(GlobalTable::clearPercent);
  EXPECT_GT(clear, 0.0f);
  EXPECT_LT(clear, 1.0f);
  for (auto type : {GlobalTable::toRandomCoinTimeRange, GlobalTable::toRandomCoinRange}) {
    const auto range = g.GetGlobalInfoValueListIntByType(type);
    ASSERT_TRUE(range.has_value()) << type;
    // A range is exactly two numbers, the lower one first; equal ends are refused too.
    ASSERT_EQ(range->size(), 2u);
    EXPECT_LT((*range)[0], (*range)[1]) << type;
  }
  EXPECT_TRUE(capture.Errors().empty());
}

}  // namespace
