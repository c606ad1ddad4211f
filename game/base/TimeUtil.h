#pragma once
// Delayed callbacks for code that is not a scene component, and wall-clock seconds that can be
// stored in the player record and compared with today.
//
// Stored timestamps are seconds since 1970-01-01 00:00:00 read on the local wall clock (not UTC),
// so IsToday and GetDays read them back consistently on one device in one time zone.
#include <cstdint>
#include <functional>

#include "game/base/Singleton.h"
#include "runtime/services/WallClock.h"

class TimeUtil : public Singleton<TimeUtil> {
public:
  // 1970-01-01 00:00:00, no time zone attached.
  const runtime::CalendarTime dtForm{};

  // Runs `action` (may be empty) after `delayTime` seconds of game time, on a routine of the
  // RoutineHost (GameStart). Never cancelled: the callback must test what it touches. A delay of 0
  // or less still waits for a later frame.
  void DelayCallback(float delayTime, std::function<void()> action);

  // Milliseconds since 1970-01-01 on the local wall clock.
  int64_t Time() const;
  int64_t TimeSeconds() const;
  // `time` is a TimeSeconds value: is its calendar date today's local date?
  bool IsToday(int64_t time) const;
  // Whole days from the date of `time` to today (positive when `time` is an earlier day).
  int32_t GetDays(int64_t time) const;
};
