/*
 * Cuts game time into sessions and lays each on its own calendar day, the clock running second for
 * second from the morning on.
 */
#include "game/autoplay/PlayDays.h"

#include <algorithm>
#include <cmath>

namespace autoplay {

// The lower clamp keeps DayAt from dividing by zero; the upper one ends a session by 23:00, on the
// same date.
PlayDays::PlayDays(std::function<double()> gameSeconds, runtime::CalendarTime firstDay, double sessionSeconds)
    : _gameSeconds(std::move(gameSeconds)), _session(std::clamp(sessionSeconds, 1.0, 14 * 3600.0)) {
  firstDay.hour = 9;
  firstDay.minute = firstDay.second = firstDay.millisecond = 0;
  _firstMorning = firstDay.SecondsSince1970();
}

int32_t PlayDays::DayAt(double gameSeconds) const {
  return static_cast<int32_t>(std::floor(std::max(0.0, gameSeconds) / _session));
}

runtime::CalendarTime PlayDays::At(double gameSeconds) const {
  const double t = std::max(0.0, gameSeconds);
  // With 1800 s sessions, 4000 s is day 2 and 400 s into it: 09:06:40.
  const int32_t day = DayAt(t);
  const double intoDay = t - day * _session;
  const std::int64_t ms = static_cast<std::int64_t>(std::floor(intoDay * 1000.0));
  return runtime::CalendarTime::FromMillisecondsSince1970((_firstMorning + std::int64_t{day} * 86400) * 1000 + ms);
}

runtime::CalendarTime PlayDays::Now() const { return At(_gameSeconds ? _gameSeconds() : 0.0); }

}  // namespace autoplay
