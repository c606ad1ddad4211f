/*
 * Checks clock reading and delayed callbacks against time that the tests move themselves. Day
 * questions go to a fake wall clock, while delays run as routines on a host component and advance
 * with the scene. A host must therefore be set before a delay is asked for.
 */
#include <gtest/gtest.h>

#include "game/base/RoutineHost.h"
#include "game/base/TimeUtil.h"
#include "runtime/core/Core.h"

using runtime::CalendarTime;

namespace {
// A bare component to carry the routines.
struct Host : runtime::Component {};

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

  // Two seconds are enough for a whole day's difference, since dates are compared and not spans of
  // 24 hours.
  clock.AdvanceSeconds(2);  // just after midnight
  EXPECT_FALSE(tu.IsToday(beforeMidnight));
  EXPECT_EQ(tu.GetDays(beforeMidnight), 1);
  // Three days after the 21st is the 24th, two days ahead of the 22nd, hence the minus sign.
  EXPECT_EQ(tu.GetDays(beforeMidnight + 3 * 86400), -2);
}

TEST(TimeUtil, DelayedCallbacksRunInTheOrderTheirWaitsEnd) {
  runtime::Scene scene;
  RoutineHost::Set(&runtime::GameObject::Create("Host")->AddComponent<Host>());
  std::vector<std::string> order;
  TimeUtil::Instance().DelayCallback(1.0f, [&] { order.push_back("1s"); });
  TimeUtil::Instance().DelayCallback(0.5f, [&] { order.push_back("0.5s"); });
  TimeUtil::Instance().DelayCallback(0.0f, [&] { order.push_back("0s"); });
  TimeUtil::Instance().DelayCallback(0.2f, nullptr);  // no action: completes quietly
  // Even a zero wait doesn't run inside the call itself.
  EXPECT_TRUE(order.empty());
  scene.Advance(0.6f);
  EXPECT_EQ(order, (std::vector<std::string>{"0s", "0.5s"}));
  scene.Advance(0.5f);
  EXPECT_EQ(order, (std::vector<std::string>{"0s", "0.5s", "1s"}));
  EXPECT_EQ(scene.Routines().Count(), 0u);
}

TEST(RoutineHost, WithoutAHostNoDelayRuns_AndAGoneHostIsNoHost) {
  runtime::Scene scene;
  runtime::Log::Capture capture;
  RoutineHost::Set(nullptr);
  bool ran = false;
  TimeUtil::Instance().DelayCallback(0.0f, [&] { ran = true; });
  // The delay is refused with one logged error and isn't kept for a later host.
  EXPECT_EQ(capture.Errors().size(), 1u);
  runtime::GameObject* node = runtime::GameObject::Create("Host");
  RoutineHost::Set(&node->AddComponent<Host>());
  EXPECT_NE(RoutineHost::Get(), nullptr);
  runtime::DestroyImmediate(node);
  EXPECT_EQ(RoutineHost::Get(), nullptr);
  EXPECT_FALSE(RoutineHost::Start(runtime::Routine()));
  scene.Advance(0.1f);
  EXPECT_FALSE(ran);
}
