/*
 * Measures time from `dtForm` on the current wall clock, so a replaced clock moves these answers
 * too, and runs delayed callbacks through the routine host.
 */
#include "game/base/TimeUtil.h"

#include "game/base/RoutineHost.h"
#include "runtime/core/Log.h"
#include "runtime/routine/Routine.h"

namespace {
// Parameters are taken by value because the coroutine outlives the call that started it.
runtime::Routine DelayRoutine(float delayTime, std::function<void()> action) {
  co_await runtime::WaitForSeconds{delayTime};
  if (action) action();
}
}  // namespace

void TimeUtil::DelayCallback(float delayTime, std::function<void()> action) {
  if (!RoutineHost::Start(DelayRoutine(delayTime, std::move(action))))
    runtime::Log::Error("TimeUtil.DelayCallback: no GameStart to run the delay on");
}

// This is in milliseconds, while IsToday and GetDays take seconds, as TimeSeconds returns.
int64_t TimeUtil::Time() const {
  return runtime::WallClock::Current().Now().MillisecondsSince1970() -
         dtForm.MillisecondsSince1970();
}

int64_t TimeUtil::TimeSeconds() const { return Time() / 1000; }

bool TimeUtil::IsToday(int64_t time) const {
  runtime::CalendarTime then = dtForm.PlusSeconds(time);
  return then.SameDate(runtime::WallClock::Current().Now());
}

int32_t TimeUtil::GetDays(int64_t time) const {
  runtime::CalendarTime then = dtForm.PlusSeconds(time);
  return static_cast<int32_t>(
      runtime::CalendarTime::DaysBetween(then, runtime::WallClock::Current().Now()));
}
