#pragma once
// The frame loop's clock. The real clock paces a window to the requested frame rate; the virtual
// clock lets headless runs and tests step frames as fast as the CPU allows while every rule still
// sees the same seconds.
#include <memory>

namespace runtime {

class Clock {
public:
  virtual ~Clock() = default;
  // Seconds since the clock was made.
  virtual double Now() const = 0;
  // Waits until Now() >= t (a virtual clock simply jumps there).
  virtual void SleepUntil(double t) = 0;
  virtual bool IsVirtual() const = 0;
};

std::unique_ptr<Clock> MakeRealClock();
std::unique_ptr<Clock> MakeVirtualClock();

}  // namespace runtime
