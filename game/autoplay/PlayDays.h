#pragma once
// The calendar of a fast autoplay run. The game's local wall clock follows game time instead of
// the machine's clock, so a run is the same whenever it is made, and the player keeps a habit: it
// plays `sessionSeconds` (at most 14 h) a day from 09:00, then puts the phone away until the next morning. Daily
// gifts and login days therefore come round in a run of a few game hours.
#include <cstdint>
#include <functional>

#include "runtime/services/WallClock.h"

namespace autoplay {

class PlayDays final : public runtime::WallClock {
public:
  // `gameSeconds` reads the game time; the first day is `firstDay` at 09:00.
  PlayDays(std::function<double()> gameSeconds, runtime::CalendarTime firstDay, double sessionSeconds);

  runtime::CalendarTime Now() const override;
  // The day of play (0 for the first) at this many game seconds.
  int32_t DayAt(double gameSeconds) const;
  runtime::CalendarTime At(double gameSeconds) const;
  double sessionSeconds() const { return _session; }

private:
  std::function<double()> _gameSeconds;
  std::int64_t _firstMorning = 0;  // seconds since 1970 of the first day's 09:00
  double _session = 1800;
};

}  // namespace autoplay
