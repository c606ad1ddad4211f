/*
 * Two clocks behind one interface: one measures steady time since its construction and sleeps the
 * thread, the other holds a number that moves only when a caller sleeps on it.
 */
#include "runtime/core/Clock.h"

#include <chrono>
#include <thread>

namespace runtime {
namespace {
class RealClock final : public Clock {
public:
  RealClock() : _start(std::chrono::steady_clock::now()) {}
  double Now() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - _start).count();
  }
  void SleepUntil(double t) override {
    double now = Now();
    // A target already passed returns at once.
    if (t > now) std::this_thread::sleep_for(std::chrono::duration<double>(t - now));
  }
  bool IsVirtual() const override { return false; }

private:
  std::chrono::steady_clock::time_point _start;
};

class VirtualClock final : public Clock {
public:
  double Now() const override { return _now; }
  void SleepUntil(double t) override {
    // Time does not run backwards: with _now at 2.0, SleepUntil(1.5) leaves it at 2.0.
    if (t > _now) _now = t;
  }
  bool IsVirtual() const override { return true; }

private:
  double _now = 0;
};
}  // namespace

std::unique_ptr<Clock> MakeRealClock() { return std::make_unique<RealClock>(); }
std::unique_ptr<Clock> MakeVirtualClock() { return std::make_unique<VirtualClock>(); }

}  // namespace runtime
