/*
 * Checks calendar arithmetic and the replaceable wall clock built on it. The calendar tests
 * convert between instants and date fields, with the C library as the reference or with
 * hand-picked edges such as leap days and year ends. The clock tests bracket the system clock
 * between two C library readings, then put fake clocks in place through scoped objects and check
 * that each scope hands back the clock it replaced.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "runtime/services/Random.h"
#include "runtime/services/WallClock.h"

using runtime::CalendarTime;
using runtime::FakeWallClock;
using runtime::ScopedWallClock;
using runtime::WallClock;

namespace {

// Fields left out are zero, so At(2026, 1, 2) is midnight at the start of that day.
CalendarTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return CalendarTime{y, mo, d, h, mi, s, ms};
}

TEST(CalendarTime, SecondsSince1970_AgreeWithTheCLibrary) {
  runtime::Random random(11);
  for (int i = 0; i < 20000; ++i) {
    // Anywhere from 1770 to 2170.
    const std::int64_t seconds = static_cast<std::int64_t>(random.NextU64() % 12623040000ULL) - 6311520000LL;
    std::tm expected{};
    const std::time_t t = seconds;
    ASSERT_TRUE(gmtime_r(&t, &expected));
    const CalendarTime c = CalendarTime::FromSecondsSince1970(seconds);
    // A std::tm counts years from 1900 and months from 0, hence the + 1900 and + 1.
    ASSERT_EQ(c, At(expected.tm_year + 1900, expected.tm_mon + 1, expected.tm_mday, expected.tm_hour,
                    expected.tm_min, expected.tm_sec))
        << seconds;
    ASSERT_EQ(c.SecondsSince1970(), seconds);
    ASSERT_EQ(timegm(&expected), seconds);
  }
}

TEST(CalendarTime, Milliseconds_BeforeAndAfter1970) {
  // One millisecond before 1970 must round down to second -1 with 999 ms; rounding toward zero
  // would give second 0 and -1 ms, which is no valid time.
  EXPECT_EQ(CalendarTime::FromMillisecondsSince1970(-1), At(1969, 12, 31, 23, 59, 59, 999));
  EXPECT_EQ(CalendarTime::FromMillisecondsSince1970(1500), At(1970, 1, 1, 0, 0, 1, 500));
  EXPECT_EQ(At(2026, 5, 6, 7, 8, 9, 10).MillisecondsSince1970() % 1000, 10);
}

TEST(CalendarTime, PlusSeconds_CrossesDaysMonthsAndYears) {
  const struct {
    CalendarTime from;
    std::int64_t seconds;
    CalendarTime to;
  } cases[] = {
      {At(2026, 1, 1, 23, 59, 59), 1, At(2026, 1, 2)},
      {At(2024, 2, 28, 12), 86400, At(2024, 2, 29, 12)},  // leap day
      {At(2025, 2, 28, 12), 86400, At(2025, 3, 1, 12)},
      {At(2026, 12, 31, 23, 59, 59), 1, At(2027, 1, 1)},
      {At(2026, 3, 1), -1, At(2026, 2, 28, 23, 59, 59)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.from.PlusSeconds(c.seconds), c.to);
}

TEST(CalendarTime, DaysBetween_CountsCalendarDaysNotHours) {
  EXPECT_EQ(CalendarTime::DaysBetween(At(2026, 6, 1, 23, 59, 59), At(2026, 6, 2, 0, 0, 1)), 1);  // just after midnight
  EXPECT_EQ(CalendarTime::DaysBetween(At(2026, 6, 2, 0, 0, 0), At(2026, 6, 2, 23, 59, 59)), 0);
  // The result is signed: second date minus first.
  EXPECT_EQ(CalendarTime::DaysBetween(At(2026, 6, 3), At(2026, 6, 2)), -1);
  // One day to January 1, 31 more to February 1 and 28 more to March 1 make 60.
  EXPECT_EQ(CalendarTime::DaysBetween(At(2025, 12, 31), At(2026, 3, 1)), 60);
  EXPECT_TRUE(At(2026, 6, 2, 1).SameDate(At(2026, 6, 2, 23)));
  EXPECT_FALSE(At(2026, 6, 2).SameDate(At(2026, 7, 2)));
}

TEST(CalendarTime, IsValid_RejectsImpossibleDates) {
  EXPECT_TRUE(At(2024, 2, 29).IsValid());
  EXPECT_TRUE(At(2000, 2, 29, 23, 59, 59, 999).IsValid());
  // 1900 divides by 100 but not by 400, so it has no February 29, while 2000 above has one. Second
  // 60 is refused, so leap seconds have no place here.
  for (const auto& bad : {At(2025, 2, 29), At(1900, 2, 29), At(2026, 13, 1), At(2026, 0, 1), At(2026, 4, 31),
                          At(2026, 1, 1, 24), At(2026, 1, 1, 0, 60), At(2026, 1, 1, 0, 0, 60),
                          At(2026, 1, 1, 0, 0, 0, 1000)})
    EXPECT_FALSE(bad.IsValid());
}

TEST(WallClock, System_ReadsTheLocalClock) {
  const std::time_t before = std::time(nullptr);
  const CalendarTime now = WallClock::System().Now();
  const std::time_t after = std::time(nullptr);
  std::tm lo{};
  std::tm hi{};
  localtime_r(&before, &lo);
  localtime_r(&after, &hi);
  const auto asCalendar = [](const std::tm& t) {
    return At(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  };
  // Both sides turn local date fields into seconds as if they were UTC, so the zone offset is the
  // same on each and the comparison needs no time zone.
  const std::int64_t seconds = now.SecondsSince1970();
  EXPECT_GE(seconds, asCalendar(lo).SecondsSince1970());
  EXPECT_LE(seconds, asCalendar(hi).SecondsSince1970());
  EXPECT_TRUE(now.IsValid());
}

TEST(WallClock, Current_IsTheSystemClockUntilAFakeIsPutInPlace) {
  EXPECT_EQ(&WallClock::Current(), &WallClock::System());
  FakeWallClock outer(At(2026, 6, 1, 23, 59, 59));
  {
    ScopedWallClock useOuter(outer);
    EXPECT_EQ(WallClock::Current().Now(), At(2026, 6, 1, 23, 59, 59));
    // The scope refers to the fake itself, so advancing it afterwards shows through Current; the
    // fake has to outlive the scope.
    outer.AdvanceSeconds(2);
    EXPECT_EQ(WallClock::Current().Now(), At(2026, 6, 2, 0, 0, 1));
    FakeWallClock inner(At(2000, 1, 1));
    {
      ScopedWallClock useInner(inner);
      EXPECT_EQ(WallClock::Current().Now(), At(2000, 1, 1));
    }
    // Leaving the inner scope brings back the outer fake, not the system clock.
    EXPECT_EQ(&WallClock::Current(), &outer);
  }
  EXPECT_EQ(&WallClock::Current(), &WallClock::System());
}

TEST(WallClock, FakeClock_AdvancesByMilliseconds) {
  FakeWallClock clock(At(2026, 6, 1, 23, 59, 59, 900));
  // 900 + 150 is 1050 ms: 50 ms stay and one second carries through minute, hour and day into June
  // 2.
  clock.AdvanceMilliseconds(150);
  EXPECT_EQ(clock.Now(), At(2026, 6, 2, 0, 0, 0, 50));
}

}  // namespace
