// The number ladder, the next target and the hero-car pools.
#include <gtest/gtest.h>

#include "game/board/CarNumberManager.h"
#include "game/profile/UserQuaroManager.h"
#include "runtime/core/Application.h"
#include "runtime/core/Log.h"
#include "tests/game/tables/TableFixture.h"
#include "tests/support/ProfileAccess.h"
#include "game/shell/GameContext.h"

namespace {

using GameLogic::CarNumberManager;

// Checks how car numbers are ranked and doubled, which target comes next, and which pool of
// numbers that target gives. SetUp builds a context, loads the tables and puts a fresh UserData in
// the shared slot. Made then writes the largest number into that record and runs Init, so a test
// that wants its own level rows calls UseLevels before Made. Later changes go through the same
// record and reach the pool with GameLevelChanged.
class Ladder : public ::testing::Test {
protected:
  void SetUp() override {
    _context = std::make_unique<GameContext>(GameContext::NullBackEnds());
    tablestest::LoadTables();  // targets 8, 16, 256, 512, 2048
    ProfileTestAccess::Slot() = std::make_unique<UserData>();
  }
  void TearDown() override { _context.reset(); }
  std::unique_ptr<GameContext> _context;

  // Swaps only level.json and keeps the other standard tables; `list` is the comma-separated rows
  // without the outer brackets.
  static void UseLevels(const std::string& list) {
    tablestest::LoadTables(tablestest::With(tablestest::StandardTables(), "level.json", R"({"list": [)" + list + "]}"));
  }
  static CarNumberManager Made(int32_t carMaxNumber) {
    // Set before Init, which builds the pool from this value.
    ProfileTestAccess::Slot()->CarMaxNumber = carMaxNumber;
    CarNumberManager numbers;
    numbers.Init(1);
    return numbers;
  }
};

TEST_F(Ladder, Ranks_AndWhatEqualCarsMergeInto) {
  const CarNumberManager numbers = Made(128);
  const int32_t ladder[] = {4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048};
  for (int32_t rank = 0; rank < 10; ++rank) {
    EXPECT_EQ(numbers.GetCarNumberRankByCarNumber(ladder[rank]), rank);
    EXPECT_EQ(numbers.GetTextureIndexByCarNumber(ladder[rank]), rank);
    ASSERT_NE(numbers.GetCarNumberInfo(ladder[rank]), nullptr);
    EXPECT_EQ(numbers.GetCarNumberInfo(ladder[rank])->Number(), ladder[rank]);
    // The last rank is left out because 2048 has no successor; reading Number() there would go
    // through null.
    if (rank < 9) EXPECT_EQ(numbers.GetNextCarNumberInfo(ladder[rank])->Number(), 2 * ladder[rank]);
  }
  // 2 and 4096 are the doublings just past either end and 6 falls between two rungs, so a lookup
  // must match exactly rather than round.
  for (int32_t off : {2, 0, -4, 6, 4096}) {
    EXPECT_EQ(numbers.GetCarNumberRankByCarNumber(off), -1) << off;
    EXPECT_EQ(numbers.GetCarNumberInfo(off), nullptr) << off;
    EXPECT_EQ(numbers.GetNextCarNumberInfo(off), nullptr) << off;
  }
  EXPECT_EQ(numbers.GetNextCarNumberInfo(2048), nullptr);
  EXPECT_EQ(numbers.GetInitEnemyCarNumberList(), (std::vector<int32_t>{4, 4, 4, 4}));
}

TEST_F(Ladder, TextureIndexOffTheLadder_IsLoggedAndMinusOne) {
  const CarNumberManager numbers = Made(128);
  runtime::Log::Capture capture;
  EXPECT_EQ(numbers.GetTextureIndexByCarNumber(2), -1);
  EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST_F(Ladder, NextTarget_FirstTableTargetAboveTheNumber) {
  const CarNumberManager numbers = Made(128);
  struct Case {
    int32_t number;
    int32_t target;
  };
  // The target must be strictly above the number: 8 gives 16, not 8. At 2048 and beyond nothing is
  // above, so the last row's target comes back.
  const Case cases[] = {{0, 8}, {4, 8}, {8, 16}, {16, 256}, {128, 256}, {256, 512}, {1024, 2048}, {2048, 2048}, {5000, 2048}};
  for (const auto& c : cases) EXPECT_EQ(numbers.GetNextCarNumber(c.number), c.target) << c.number;
}

TEST_F(Ladder, NextTarget_TableOrderDecidesNotNumericOrder) {
  UseLevels(R"({"target": 512, "weight": "8_1"}, {"target": 64, "weight": "4_1"}, {"target": 1024, "weight": "16_1"})");
  const CarNumberManager numbers = Made(128);
  // 64 is nearer to 32, but the row with 512 comes first and is already above it.
  EXPECT_EQ(numbers.GetNextCarNumber(32), 512);
  EXPECT_EQ(numbers.GetNextCarNumber(600), 1024);
  EXPECT_EQ(numbers.GetNextCarNumber(2048), 1024);  // none above: the last record
}

TEST_F(Ladder, Pool_OfANewRecord_IsThatOfTheFirstTargetAbove128) {
  const CarNumberManager numbers = Made(128);
  // A number's weight is how often it is repeated: 8 fills three of the nine places, 32 one.
  EXPECT_EQ(numbers.WeightedCarNumberIndexPool, (std::vector<int32_t>{4, 4, 8, 8, 8, 16, 16, 16, 32}));
}

TEST_F(Ladder, Pool_ChangesWhenTheLargestNumberPassesATarget) {
  CarNumberManager numbers = Made(128);
  ProfileTestAccess::Slot()->CarMaxNumber = 256;
  // The new largest number takes effect here: 256 has reached its own target, so the row for 512
  // now supplies the pool.
  numbers.GameLevelChanged(2);
  EXPECT_EQ(numbers.WeightedCarNumberIndexPool, (std::vector<int32_t>{8, 8, 8, 16}));
  ProfileTestAccess::Slot()->CarMaxNumber = 2048;  // at or above every target
  numbers.GameLevelChanged(3);
  EXPECT_EQ(numbers.WeightedCarNumberIndexPool, (std::vector<int32_t>{16, 16, 32}));
  numbers.GameLevelChanged(99);  // the level number plays no part
  EXPECT_EQ(numbers.WeightedCarNumberIndexPool, (std::vector<int32_t>{16, 16, 32}));
}

TEST_F(Ladder, Pool_MalformedWeight_IsEmptyWithAnErrorNamingTheRow) {
  UseLevels(R"({"target": 256, "weight": "8_3|16_one"})");
  // Capturing starts before Made because the weight is parsed during Init.
  runtime::Log::Capture capture;
  const CarNumberManager numbers = Made(128);
  // One bad part voids the whole row; the well-formed 8_3 adds nothing.
  EXPECT_TRUE(numbers.WeightedCarNumberIndexPool.empty());
  ASSERT_EQ(capture.Errors().size(), 1u);
  EXPECT_NE(capture.Errors()[0].find("LevelTable list[0] (target 256), field weight"), std::string::npos);
}

TEST_F(Ladder, EmptyLevelTable_NoTargetAndNoPool) {
  UseLevels("");
  runtime::Log::Capture capture;
  const CarNumberManager numbers = Made(128);
  EXPECT_TRUE(numbers.WeightedCarNumberIndexPool.empty());
  // With no rows there is no last target to fall back on, hence -1.
  EXPECT_EQ(numbers.GetNextCarNumber(128), -1);
  EXPECT_FALSE(capture.Errors().empty());
}

}  // namespace
