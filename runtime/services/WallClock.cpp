/*
 * Converts between calendar fields and counts since 1970, and holds the process-wide choice of
 * clock. Arithmetic on a CalendarTime goes through a linear count and back, so carries across
 * midnight, months and leap years need no special cases. Readers get the clock through one atomic
 * pointer, which SetCurrent and ScopedWallClock change.
 */
#include "runtime/services/WallClock.h"

#include <atomic>
#include <ctime>

namespace runtime {
namespace {

constexpr std::int64_t kSecondsPerDay = 86400;

// Days from 1970-01-01 to y-m-d in the proleptic Gregorian calendar (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before. 1970-01-01 becomes year 1969, day 306, and the final sum is 719468 - 719468 = 0.
  y -= m <= 2 ? 1 : 0;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Inverse of DaysFromCivil, using the same March-based years and 400-year eras of 146097 days. Day
// 0 gives year 1969, day 306, month index 10, which maps back to 1 January 1970.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  year = static_cast<int>(y + (m <= 2 ? 1 : 0));
  month = static_cast<int>(m);
  day = static_cast<int>(d);
}

// Rounds toward negative infinity where plain division rounds toward zero, so times before 1970
// keep non-negative remainders.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && IsLeapYear(y)) return 29;
  // The month must be 1 to 12, which is why IsValid checks it before the day.
  return kDays[m - 1];
}

SystemWallClock g_system;
// Null stands for the system clock.
std::atomic<const WallClock*> g_current{nullptr};

}  // namespace

bool CalendarTime::IsValid() const {
  if (month < 1 || month > 12) return false;
  if (day < 1 || day > DaysInMonth(year, month)) return false;
  return hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second < 60 &&
         millisecond >= 0 && millisecond < 1000;
}

bool CalendarTime::SameDate(const CalendarTime& other) const {
  return year == other.year && month == other.month && day == other.day;
}

std::int64_t CalendarTime::DaysSince1970() const {
  return DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
}

std::int64_t CalendarTime::SecondsSince1970() const {
  return DaysSince1970() * kSecondsPerDay + hour * 3600 + minute * 60 + second;
}

std::int64_t CalendarTime::MillisecondsSince1970() const {
  return SecondsSince1970() * 1000 + millisecond;
}

CalendarTime CalendarTime::FromSecondsSince1970(std::int64_t seconds) {
  return FromMillisecondsSince1970(seconds * 1000);
}

CalendarTime CalendarTime::FromMillisecondsSince1970(std::int64_t milliseconds) {
  // For -1 ms this gives second -1 and day -1, so the result is 1969-12-31 23:59:59.999.
  const std::int64_t seconds = FloorDiv(milliseconds, 1000);
  const std::int64_t days = FloorDiv(seconds, kSecondsPerDay);
  const std::int64_t inDay = seconds - days * kSecondsPerDay;
  CalendarTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(inDay / 3600);
  t.minute = static_cast<int>(inDay / 60 % 60);
  t.second = static_cast<int>(inDay % 60);
  t.millisecond = static_cast<int>(milliseconds - seconds * 1000);
  return t;
}

std::int64_t CalendarTime::DaysBetween(const CalendarTime& from, const CalendarTime& to) {
  // Time of day plays no part: 23:59 to 00:01 the next day counts as 1.
  return to.DaysSince1970() - from.DaysSince1970();
}

CalendarTime CalendarTime::PlusSeconds(std::int64_t seconds) const {
  return FromMillisecondsSince1970(MillisecondsSince1970() + seconds * 1000);
}

void FakeWallClock::AdvanceMilliseconds(std::int64_t milliseconds) {
  _now = CalendarTime::FromMillisecondsSince1970(_now.MillisecondsSince1970() + milliseconds);
}

CalendarTime SystemWallClock::Now() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  const std::time_t seconds = ts.tv_sec;
  localtime_r(&seconds, &local);
  CalendarTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  // A leap second can arrive as 60, which IsValid would reject.
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return t;
}

const WallClock& WallClock::Current() {
  const WallClock* clock = g_current.load(std::memory_order_acquire);
  return clock ? *clock : g_system;
}

// The release store pairs with the acquire load in Current, so a thread that sees the new pointer
// also sees the clock's earlier setup.
void WallClock::SetCurrent(const WallClock* clock) { g_current.store(clock, std::memory_order_release); }

const WallClock& WallClock::System() { return g_system; }

// The previous clock is saved before the body replaces it, with the system clock saved as null.
// Nested guards must end in reverse order, or an outer clock would be restored wrongly.
ScopedWallClock::ScopedWallClock(const WallClock& clock)
    : _previous(&WallClock::Current() == &WallClock::System() ? nullptr : &WallClock::Current()) {
  WallClock::SetCurrent(&clock);
}

ScopedWallClock::~ScopedWallClock() { WallClock::SetCurrent(_previous); }

}  // namespace runtime
