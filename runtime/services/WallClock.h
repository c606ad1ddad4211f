#pragma once
// Local wall-clock time and calendar dates.
//
// The game reads the clock through WallClock::Current(), which is the device's local clock unless a
// test (or a headless run) has put another clock in its place, for example a FakeWallClock set to
// 23:59:59 to see what happens just after midnight.
#include <cstdint>

namespace runtime {

// A local date and time of day, with no time zone attached.
struct CalendarTime {
  int year = 1970;
  int month = 1;  // 1-12
  int day = 1;    // 1-31
  int hour = 0;
  int minute = 0;
  int second = 0;       // 0-59 (a leap second reads as 59)
  int millisecond = 0;  // 0-999

  bool IsValid() const;
  // Same calendar day (time of day ignored).
  bool SameDate(const CalendarTime& other) const;

  // Seconds from 1970-01-01 00:00:00 to this date and time, both read as the same wall clock
  // (no zone conversion); negative before 1970.
  std::int64_t SecondsSince1970() const;
  std::int64_t MillisecondsSince1970() const;
  // Whole days from 1970-01-01 to this calendar date.
  std::int64_t DaysSince1970() const;
  static CalendarTime FromSecondsSince1970(std::int64_t seconds);
  static CalendarTime FromMillisecondsSince1970(std::int64_t milliseconds);
  // Whole calendar days from `from`'s date to `to`'s date (positive when `to` is later).
  static std::int64_t DaysBetween(const CalendarTime& from, const CalendarTime& to);

  CalendarTime PlusSeconds(std::int64_t seconds) const;

  friend bool operator==(const CalendarTime&, const CalendarTime&) = default;
};

class WallClock {
public:
  virtual ~WallClock() = default;
  // The local date and time now.
  virtual CalendarTime Now() const = 0;

  // The clock the game reads. The device's clock unless SetCurrent put another in place.
  static const WallClock& Current();
  // Puts `clock` in place of the device's clock (nullptr: back to the device's clock). The caller
  // keeps `clock` alive while it is current; ScopedWallClock does that bookkeeping for tests.
  static void SetCurrent(const WallClock* clock);
  // The device's own local clock.
  static const WallClock& System();
};

// The device's local clock.
class SystemWallClock final : public WallClock {
public:
  CalendarTime Now() const override;
};

// A clock that stands still until told otherwise.
class FakeWallClock final : public WallClock {
public:
  FakeWallClock() = default;
  explicit FakeWallClock(const CalendarTime& now) : _now(now) {}
  CalendarTime Now() const override { return _now; }
  void Set(const CalendarTime& now) { _now = now; }
  void AdvanceSeconds(std::int64_t seconds) { _now = _now.PlusSeconds(seconds); }
  void AdvanceMilliseconds(std::int64_t milliseconds);

private:
  CalendarTime _now;
};

// Makes `clock` the current clock for the lifetime of this guard, then restores the previous one.
class ScopedWallClock {
public:
  explicit ScopedWallClock(const WallClock& clock);
  ~ScopedWallClock();
  ScopedWallClock(const ScopedWallClock&) = delete;
  ScopedWallClock& operator=(const ScopedWallClock&) = delete;

private:
  const WallClock* _previous;
};

}  // namespace runtime
