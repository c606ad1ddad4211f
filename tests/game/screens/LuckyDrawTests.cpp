// The lucky draw: the progress it shows, the bookkeeping as the spin starts, the pointer's turn
// onto the drawn sector and the prize of each sector.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/screens/GetQuaroPanel.h"
#include "game/screens/LuckyDrawQuaroPanel.h"
#include "game/ui/UIQuaroManager.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"
#include "runtime/services/Random.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "tests/game/screens/RewardWorld.h"

using rewardtest::Press;
using rewardtest::RewardWorld;
using rewardtest::TestHud;

namespace {

// The pointer's turn from straight up, clockwise, in degrees 0..360.
float ClockwiseFromUp(const runtime::Transform& pointer) {
  // Turning the up vector by the rotation gives the direction the pointer shows. atan2 gets x
  // before y, so zero is straight up and the angle grows to the right: (1, 0) reads 90, while (-1,
  // 0) reads -90 and becomes 270 below.
  const glm::vec3 up = pointer.localRotation() * glm::vec3(0, 1, 0);
  float deg = std::atan2(up.x, up.y) * 180.0f / 3.14159265f;
  if (deg < 0) deg += 360.0f;
  return deg;
}

// Spins with the sector forced to `index` (the only prize of the configuration).
void ForceSector(RewardWorld& w, int index) {
  // The string is replaced before Init runs, and each test calls this before it shows the panel.
  // Index 3 gives "3_1000000".
  w.record().ConfigQuaroS2CData->LDCfg = std::to_string(index) + "_1000000";
  w.record().ConfigQuaroS2CData->Init();
  runtime::Random::Global().Seed(11);
}

// A spin takes 400 points and LuckyDrawCount holds the spins already used: 1000 - 1 * 400 leaves
// 600, shown as 400/400. Starting the spin raises the count to 2 and cuts the score to 800, which
// is 2 * 400, so the 200 points beyond one spin are dropped and the bar reads 0.
TEST(LuckyDrawQuaroPanel, ShowsTheProgressCappedAtOneSpin_ASpinCountsAtOnceAndTheBarRestarts) {
  RewardWorld w;
  w.record().Score = 1000;
  w.record().LuckyDrawCount = 1;
  ForceSector(w, 3);
  auto* panel = w.ui().ShowPanel<LuckyDrawQuaroPanel>(false);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->JinDu->text, "400/400");
  EXPECT_FLOAT_EQ(panel->ScoreSlider->value(), 1.0f) << "1.5 of a spin shows as a full bar";
  EXPECT_TRUE(panel->CloseBtn->gameObject().activeSelf());
  w.Seconds(0.3f);
  Press(w, panel->FreeGetBtn);
  // Counted as the spin starts, long before the pointer stops.
  EXPECT_TRUE(panel->IsSpinning());
  EXPECT_EQ(w.record().LuckyDrawCount, 2);
  EXPECT_EQ(w.record().Score, 800);
  EXPECT_EQ(panel->JinDu->text, "0/400");
  EXPECT_FLOAT_EQ(panel->ScoreSlider->value(), 0.0f);
  EXPECT_FALSE(panel->CloseBtn->gameObject().activeSelf()) << "no way out while the wheel turns";
  // The whole list is compared, so one more call to the HUD by this point would fail the test.
  EXPECT_EQ(TestHud::calls, (std::vector<std::string>{"drawDot quiet"}));
}

// 1199 - 2 * 400 = 399, one point short of a spin, so this is the highest progress that must still
// be refused.
TEST(LuckyDrawQuaroPanel, WithoutASpinItOnlyTellsThePlayerToKeepMerging) {
  RewardWorld w;
  w.record().Score = 1199;
  w.record().LuckyDrawCount = 2;
  auto* panel = w.ui().ShowPanel<LuckyDrawQuaroPanel>(false);
  EXPECT_EQ(panel->JinDu->text, "399/400");
  w.Seconds(0.3f);
  const glm::quat rest = panel->ZhiZhen->transform().localRotation();
  Press(w, panel->FreeGetBtn);
  EXPECT_EQ(w.Tips(), (std::vector<std::string>{"Keep merging to fill the bar for a free spin."}));
  EXPECT_FALSE(panel->IsSpinning());
  w.Seconds(0.5f);
  // Compared without a tolerance: a refused press must not move the pointer at all.
  EXPECT_EQ(panel->ZhiZhen->transform().localRotation(), rest);
  EXPECT_EQ(w.record().LuckyDrawCount, 2);
  EXPECT_EQ(w.record().Score, 1199);
}

TEST(LuckyDrawQuaroPanel, AnAutomaticOpeningHasNoCloseButtonUntilTheSpinIsDone) {
  RewardWorld w;
  w.record().Score = 400;
  ForceSector(w, 5);
  auto* panel = w.ui().ShowPanel<LuckyDrawQuaroPanel>(true);
  EXPECT_TRUE(panel->IsForcePop());
  EXPECT_FALSE(panel->CloseBtn->gameObject().activeSelf());
  w.Seconds(0.3f);
  Press(w, panel->FreeGetBtn);
  EXPECT_FALSE(panel->CloseBtn->gameObject().activeSelf());
  // Press has already used 0.22 s, so this check falls about 1.72 s after the tap and the next one
  // at about 2.07 s. The pointer has to stop between the two.
  w.Seconds(1.5f);
  EXPECT_FALSE(panel->CloseBtn->gameObject().activeSelf());
  w.Seconds(0.35f);
  EXPECT_TRUE(panel->CloseBtn->gameObject().activeSelf()) << "shown again when the pointer stops";
}

TEST(LuckyDrawQuaroPanel, ThePointerTurnsSmoothlyClockwiseThreeTimesAndStopsOnTheDrawnSector) {
  for (int index = 0; index < 6; ++index) {
    SCOPED_TRACE(index);
    RewardWorld w;
    w.record().Score = 800;  // a second spin keeps the panel open after the first
    ForceSector(w, index);
    auto* panel = w.ui().ShowPanel<LuckyDrawQuaroPanel>(false);
    w.Seconds(0.3f);
    runtime::Transform& pointer = panel->ZhiZhen->transform();
    // TapNode instead of Press, because Press waits 0.22 s and the loop would then see all the
    // turning of that time as one big first step.
    w.TapNode(panel->FreeGetBtn->gameObject());
    // Follow the turn frame by frame: clockwise only, no jumps, all the way round.
    float turned = 0, last = 0, biggestStep = 0;
    for (int frame = 0; frame < 130; ++frame) {
      w.Frames(1);
      const float now = ClockwiseFromUp(pointer);
      float step = now - last;
      // Crossing the top makes the angle jump: from 350 to 10 the difference is -340, which
      // becomes a step of 20. From 10 back to 350 it is 340, which becomes -20 and is caught as
      // turning back.
      if (step < -180) step += 360;
      if (step > 180) step -= 360;
      EXPECT_GE(step, -0.01f) << "frame " << frame << " turned back";
      biggestStep = std::max(biggestStep, step);
      turned += step;
      last = now;
    }
    // Three full turns are 1080 degrees and each sector adds 60, so index 4 must end at 1320. The
    // sum is only right if the loop outlasts the turn.
    EXPECT_NEAR(turned, 1080.0f + 60.0f * index, 0.5f);
    EXPECT_LT(biggestStep, 45.0f) << "a smooth turn moves a little each frame";
    // For sector 0 the pointer may read 359.9 instead of 0. Adding 0.5 before the fmod and taking
    // it off after turns that into -0.1, which lies within the tolerance.
    EXPECT_NEAR(std::fmod(ClockwiseFromUp(pointer) + 0.5f, 360.0f) - 0.5f, 60.0f * index, 0.5f);
  }
}

struct SectorPrize {
  int index;
  bool prizeScreen;
  // Compared only when prizeScreen is true; for the other sectors the value has no effect.
  ItemType type;
};

class LuckyDrawSector : public testing::TestWithParam<SectorPrize> {};

TEST_P(LuckyDrawSector, GrantsItsPrizeWhenThePointerStopsThenCloses) {
  const SectorPrize& c = GetParam();
  RewardWorld w;
  w.record().Score = 400;
  w.record().Gold.cents = 100;
  ForceSector(w, c.index);
  auto* panel = w.ui().ShowPanel<LuckyDrawQuaroPanel>(false);
  w.Seconds(0.3f);
  // Scripted for each sector, though only sector 4 may ask for it. The amount of 2.50 on top of
  // the 1.00 already held gives the 3.50 of the answer.
  w.Answer("/pop/rdm/draw", R"({"resCode":"SUC-ERR","resData":{"amount":"2.50","balance":"3.50","rdmCount":1}})");
  Press(w, panel->FreeGetBtn);
  // With the wait inside Press this is about 1.82 s after the tap, shortly before the pointer
  // stops.
  w.Seconds(1.6f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<GetQuaroPanel>()) << "nothing before the pointer stops";
  EXPECT_TRUE(rewardtest::BodiesTo(w, "/pop/rdm/draw").empty());
  w.Seconds(0.3f);
  w.Frames(3);
  ASSERT_EQ(w.ui().IsOpenUIPanel<GetQuaroPanel>(), c.prizeScreen);
  if (c.prizeScreen) {
    auto* prize = w.ui().GetUIPanel<GetQuaroPanel>();
    ASSERT_EQ(prize->Items().size(), 1u);
    EXPECT_EQ(prize->Items()[0]->itemType(), c.type);
  }
  const auto draws = rewardtest::BodiesTo(w, "/pop/rdm/draw");
  // Sector 4 is the only one that asks the server. Its request carries the spin count as already
  // raised, and the item shows the amount of the answer, not the balance.
  if (c.index == 4) {
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NE(draws[0].find(R"("rdmCount":1)"), std::string::npos) << draws[0];
    EXPECT_EQ(w.ui().GetUIPanel<GetQuaroPanel>()->Items()[0]->Count->text, "+$2.50");
  } else {
    EXPECT_TRUE(draws.empty());
  }
  w.Seconds(0.3f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<LuckyDrawQuaroPanel>()) << "no spin left: it closes";
  EXPECT_EQ(w.record().Gold.cents, 100) << "cash is booked when the prize is collected";
}

INSTANTIATE_TEST_SUITE_P(EverySector, LuckyDrawSector,
                         testing::Values(SectorPrize{0, true, ItemType::Car2048}, SectorPrize{1, true, ItemType::BombCar},
                                         SectorPrize{2, true, ItemType::DoubleCar}, SectorPrize{3, false, ItemType::Gold},
                                         SectorPrize{4, true, ItemType::Gold}, SectorPrize{5, false, ItemType::Gold}),
                         [](const testing::TestParamInfo<SectorPrize>& info) { return "Sector" + std::to_string(info.param.index); });

TEST(LuckyDrawQuaroPanel, ARefusedCashDrawStopsOnTheCashSectorAndShowsNothing_TheSpinStaysCounted) {
  RewardWorld w;
  w.record().Score = 400;
  ForceSector(w, 4);
  auto* panel = w.ui().ShowPanel<LuckyDrawQuaroPanel>(false);
  w.Seconds(0.3f);
  w.Answer("/pop/rdm/draw", R"({"resCode":"DRAW-REFUSED","resMsg":"an older spin"})");
  Press(w, panel->FreeGetBtn);
  w.Seconds(2.1f);
  // The refusal must have been delivered before the checks below, or a missing prize screen would
  // prove nothing.
  EXPECT_TRUE(w.RunUntil([&] { return w.script().InFlight() == 0 && w.script().ScriptedLeft() == 0; }));
  w.Frames(3);
  EXPECT_NEAR(ClockwiseFromUp(panel->ZhiZhen->transform()), 240.0f, 0.5f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<GetQuaroPanel>());
  EXPECT_EQ(w.record().LuckyDrawCount, 1);
}

TEST(LuckyDrawQuaroPanel, ClosingDuringTheTurnKeepsTheSpinCountedAndGrantsNothing) {
  RewardWorld w;
  w.record().Score = 400;
  // Sector 1 would open the prize screen if the turn ran to its end, so its absence after 2.5 s
  // shows that closing stopped the grant.
  ForceSector(w, 1);
  w.record().BombCarCount = 0;
  auto* panel = w.ui().ShowPanel<LuckyDrawQuaroPanel>(false);
  w.Seconds(0.3f);
  Press(w, panel->FreeGetBtn);
  w.ui().HidePanel<LuckyDrawQuaroPanel>();
  w.Seconds(2.5f);
  EXPECT_EQ(w.record().LuckyDrawCount, 1);
  EXPECT_EQ(w.record().Score, 400);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<GetQuaroPanel>());
}

}  // namespace
