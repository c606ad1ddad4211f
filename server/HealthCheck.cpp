#include "server/HealthCheck.h"

#include <cstdio>
#include <stdexcept>

#include "server/Store.h"

namespace server {

HealthCheck::HealthCheck(Check check, double intervalSeconds) : _check(std::move(check)), _interval(intervalSeconds) {}

HealthCheck::HealthCheck(Store& store, double intervalSeconds)
    : HealthCheck([&store](std::function<void(std::exception_ptr)> done) { store.CheckHealth(std::move(done)); },
                  intervalSeconds) {}

void HealthCheck::Ask(double nowSeconds, std::function<void(bool)> done) {
  std::unique_lock lock(_mutex);
  const double age = nowSeconds - _checkedAt;
  const bool recent = _known && age >= 0 && age < _interval * kServeFor;
  if (recent && (age < _interval || _running)) {
    const bool healthy = _healthy;
    lock.unlock();
    return done(healthy);
  }
  if (recent) {
    // The answer is due again: the new check starts, and this question has the last answer at
    // once, so a probe never waits for a disk sync while the server has a recent answer.
    const bool healthy = _healthy;
    Start(lock, nowSeconds);
    return done(healthy);
  }
  _waiting.push_back(std::move(done));
  if (_running) return;
  Start(lock, nowSeconds);
}

void HealthCheck::Start(std::unique_lock<std::mutex>& lock, double nowSeconds) {
  _running = true;
  lock.unlock();
  const std::uint64_t committed = _committed.exchange(0);
  const bool othersFailed = _failed.exchange(0) > 0 && committed == 0;
  _check([this, nowSeconds, othersFailed](std::exception_ptr error) { Finished(nowSeconds, othersFailed, error); });
}

void HealthCheck::Finished(double startedAt, bool othersFailed, std::exception_ptr error) {
  if (!error && othersFailed)
    error = std::make_exception_ptr(std::runtime_error("every request since the last check failed to commit"));
  std::vector<std::function<void(bool)>> waiting;
  bool wasHealthy = true;
  {
    std::lock_guard lock(_mutex);
    wasHealthy = !_known || _healthy;
    _known = true;
    _healthy = error == nullptr;
    _checkedAt = startedAt;
    _running = false;
    waiting.swap(_waiting);
  }
  // Said once when the health turns, with the database's own reason, so the operator learns
  // what broke; later failed checks stay quiet.
  if (error && wasHealthy) {
    std::string why = "unknown failure";
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& failure) {
      why = failure.what();
    } catch (...) {
    }
    std::fprintf(stderr,
                 "quaro-server: unhealthy: a test write to the database did not commit (%s); every change "
                 "fails until the database takes writes again\n",
                 why.c_str());
  } else if (!error && !wasHealthy) {
    std::fprintf(stderr, "quaro-server: healthy again: the database takes writes\n");
  }
  for (auto& done : waiting) done(!error);
}

}  // namespace server
