// The calendar of a fast autoplay run.
#include <gtest/gtest.h>

#include "game/autoplay/PlayDays.h"

namespace {
using runtime::CalendarTime;

TEST(PlayDays, EachSessionIsOneMorningOfPlay_TheNextStartsTheNextDay) {
  double t = 0;
  // The lambda holds t by reference, so assigning t moves the calendar without touching days.
  autoplay::PlayDays days([&] { return t; }, CalendarTime{2026, 2, 28, 17, 45, 3, 0}, 1800);
  struct Case {
    double t;
    int32_t day;
    CalendarTime at;
  };
  // The session length divides the time into a day number and an offset from 09:00. At 3610 s,
  // 3610 / 1800 gives day 2 with 10 s left over, so 09:00:10 two dates on.
  const std::vector<Case> cases{
      {0, 0, {2026, 2, 28, 9, 0, 0, 0}},           // the first morning, whatever hour was given
      {61.5, 0, {2026, 2, 28, 9, 1, 1, 500}},
      {1799.999, 0, {2026, 2, 28, 9, 29, 59, 999}},
      {1800, 1, {2026, 3, 1, 9, 0, 0, 0}},          // across the month's end
      {3600 + 10, 2, {2026, 3, 2, 9, 0, 10, 0}},
      {-5, 0, {2026, 2, 28, 9, 0, 0, 0}},           // before the start reads as the start
  };
  for (const auto& c : cases) {
    t = c.t;
    EXPECT_EQ(days.DayAt(c.t), c.day) << c.t;
    EXPECT_EQ(days.Now(), c.at) << c.t;
  }
}

TEST(PlayDays, GameCodeReadsItAsTheWallClock_DatesChangeBetweenSessions) {
  double t = 0;
  autoplay::PlayDays days([&] { return t; }, CalendarTime{2026, 12, 31, 0, 0, 0, 0}, 600);
  runtime::ScopedWallClock guard(days);
  const CalendarTime first = runtime::WallClock::Current().Now();
  // One second before the 600 s session ends the date still holds. At 600 it moves from 31
  // December 2026 to 1 January 2027.
  t = 599;
  EXPECT_TRUE(first.SameDate(runtime::WallClock::Current().Now()));
  t = 600;
  const CalendarTime second = runtime::WallClock::Current().Now();
  EXPECT_EQ(CalendarTime::DaysBetween(first, second), 1);
  EXPECT_EQ(second.year, 2027);
}

// The 48 hours asked for become 14, so a morning that starts at 09:00 ends by 23:00 on the same
// date. One second before the cut it is 22:59:59 on the 1st, and at the cut it is the 2nd.
TEST(PlayDays, ASessionLongerThanADayIsCutSoMorningsNeverOverlap) {
  double t = 0;
  autoplay::PlayDays days([&] { return t; }, CalendarTime{2026, 1, 1, 9, 0, 0, 0}, 48 * 3600.0);
  EXPECT_EQ(days.sessionSeconds(), 14 * 3600.0);
  t = 14 * 3600.0 - 1;
  EXPECT_EQ(days.Now().day, 1);
  EXPECT_EQ(days.Now().hour, 22);
  t = 14 * 3600.0;
  EXPECT_EQ(days.Now().day, 2);
}

}  // namespace
