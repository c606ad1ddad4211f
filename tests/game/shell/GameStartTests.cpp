#include <gtest/gtest.h>

#include "game/shell/GameStart.h"
#include "runtime/core/Core.h"

TEST(GameStart, RunsItsStagesInOrderWithTheirWaits) {
  runtime::Scene scene;
  runtime::Application::SetTargetFrameRate(30);
  auto& gs = runtime::GameObject::Create("GameStart")->AddComponent<GameStart>();
  EXPECT_EQ(gs.CurrentStage(), -1);
  scene.Advance(3.0f, 100.0f);
  EXPECT_EQ(runtime::Application::targetFrameRate(), 60);
  EXPECT_EQ(gs.CurrentStage(), 11);
  const auto& m = gs.StageMarks();
  ASSERT_EQ(m.size(), 11u);
  for (int i = 0; i < 11; ++i) EXPECT_EQ(m[i].stage, i);
  // One frame after each stage, 0.5 s after stages 7 and 9 (the country and account waits of
  // stages 1 and 6 end at once while their callees are not part of the game).
  for (int i : {0, 1, 2, 3, 4, 5, 6, 8})
    EXPECT_EQ(m[i + 1].frame - m[i].frame, 1) << "after stage " << i;
  EXPECT_NEAR(m[8].time - m[7].time, 0.5, 0.011);
  EXPECT_NEAR(m[10].time - m[9].time, 0.5, 0.011);
  EXPECT_EQ(m[0].frame, 1);  // starts with the first frame, once every node has woken
}
