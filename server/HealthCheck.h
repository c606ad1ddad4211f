#pragma once
// The answer to GET /healthz. Healthy means a real write committed, since a database can go on
// answering reads while it refuses every change (a full disk, a node that takes no writes). A
// write costs the database, and a load balancer or an attacker may ask often: at most one check
// runs at a time and its answer serves every question for `interval` seconds after it started.
// After that a question starts a new check and still gets the last answer at once, so a probe
// is not held by a slow disk; only when there is no answer from the last few intervals does a
// question wait for the check (there are never more of them than open connections).
//
// A small write can still find room where a credit does not (a full disk where the database's
// log already has a little space), so the players' own requests count too: when every one that
// reached the database since the last check failed, the server is unhealthy, whatever the test
// write did.
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace server {

class Store;

class HealthCheck {
 public:
  // `check` starts one real write and calls its argument once, with null when it committed.
  using Check = std::function<void(std::function<void(std::exception_ptr)>)>;
  HealthCheck(Check check, double intervalSeconds);
  explicit HealthCheck(Store& store, double intervalSeconds = 1.0);

  // `nowSeconds` is any steady clock in seconds. `done(healthy)` runs once: at once when a
  // recent answer serves, otherwise on the thread that finishes the check.
  void Ask(double nowSeconds, std::function<void(bool healthy)> done);
  // Whether a request handed to the database committed. Any thread; lock-free.
  void Saw(bool committed) { (committed ? _committed : _failed).fetch_add(1, std::memory_order_relaxed); }

 private:
  // An answer serves at once for this many intervals while a newer one is being found.
  static constexpr double kServeFor = 3;
  void Start(std::unique_lock<std::mutex>& lock, double nowSeconds);
  void Finished(double startedAt, bool othersFailed, std::exception_ptr error);

  Check _check;
  double _interval;
  std::mutex _mutex;
  bool _known = false;
  bool _healthy = false;
  bool _running = false;
  double _checkedAt = 0;
  std::vector<std::function<void(bool)>> _waiting;
  std::atomic<std::uint64_t> _committed{0};
  std::atomic<std::uint64_t> _failed{0};
};

}  // namespace server
