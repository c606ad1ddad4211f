/*
 * Checks TimeUtil in two ways: day comparison against a fake wall clock, and delayed callbacks
 * against the time a scene is advanced by. The callback test needs a GameStart in the scene before
 * the first delay is asked for, because that component carries the routines.
 */
#include <gtest/gtest.h>

#include "game/shell/GameStart.h"
#include "game/shell/TimeUtil.h"
#include "runtime/core/Core.h"

using runtime::CalendarTime;

namespace {
CalendarTime At(int y, int mo, int d, int h, int mi, int s) {
  CalendarTime c;
  c.year = y;
  c.month = mo;
  c.day = d;
  c.hour = h;
  c.minute = mi;
  c.second = s;
  return c;
}
}  // namespace

TEST(TimeUtil, SecondsReadTheLocalWallClockAndCompareDays) {
  runtime::FakeWallClock clock(At(2026, 12, 21, 23, 59, 59));
  runtime::ScopedWallClock use(clock);
  TimeUtil& tu = TimeUtil::Instance();
  int64_t beforeMidnight = tu.TimeSeconds();
  EXPECT_EQ(beforeMidnight, At(2026, 12, 21, 23, 59, 59).SecondsSince1970());
  EXPECT_EQ(tu.Time() / 1000, beforeMidnight);
  EXPECT_TRUE(tu.IsToday(tu.TimeSeconds()));
  EXPECT_EQ(tu.GetDays(beforeMidnight), 0);

  clock.AdvanceSeconds(2);  // just after midnight
  EXPECT_FALSE(tu.IsToday(beforeMidnight));
  EXPECT_EQ(tu.GetDays(beforeMidnight), 1);
  // The count is today minus the given day: the moment passed lies on the 24th and the clock now
  // stands on the 22nd, so the answer is -2.
  EXPECT_EQ(tu.GetDays(beforeMidnight + 3 * 86400), -2);
}

TEST(TimeUtil, DelayedCallbacksRunInTheOrderTheirWaitsEnd) {
  runtime::Scene scene;
  // A disabled GameStart still carries routines.
  runtime::GameObject::Create("GameStart")->AddComponent<GameStart>().SetEnabled(false);
  std::vector<std::string> order;
  TimeUtil::Instance().DelayCallback(1.0f, [&] { order.push_back("1s"); });
  TimeUtil::Instance().DelayCallback(0.5f, [&] { order.push_back("0.5s"); });
  TimeUtil::Instance().DelayCallback(0.0f, [&] { order.push_back("0s"); });
  TimeUtil::Instance().DelayCallback(0.2f, nullptr);  // no action: completes quietly
  EXPECT_TRUE(order.empty());
  scene.Advance(0.6f);
  EXPECT_EQ(order, (std::vector<std::string>{"0s", "0.5s"}));
  scene.Advance(0.5f);
  EXPECT_EQ(order, (std::vector<std::string>{"0s", "0.5s", "1s"}));
  // The delay without an action must end its routine too.
  EXPECT_EQ(scene.Routines().Count(), 0u);
}
