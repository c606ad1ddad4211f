#pragma once
// What an operator's Prometheus scrapes from GET /metrics: requests by operation and result
// code, how long they took, how many requests each commit carried, open connections, refusals by
// limit, pending payouts. Counting is a few relaxed atomic adds on the answering loop; the text
// is written only when asked for.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/Protocol.h"

namespace server {

// Read when the text is written: what the front end and the store know at that moment.
struct MetricsSnapshot {
  std::int64_t openConnections = 0;
  std::uint64_t refusedConnectionsTotal = 0;       // the global connection limit
  std::uint64_t refusedConnectionsPerAddress = 0;  // the per-address connection limit
  std::uint64_t timedOutConnections = 0;
  std::uint64_t evictedConnections = 0;  // idle ones closed to make room at the limit
  // Claims refused by the checks against the merges counted (GameService::Refusals).
  std::uint64_t refusedSpinClaims = 0;
  std::uint64_t refusedCar2048Claims = 0;
  std::uint64_t refusedLevelClaims = 0;
  std::uint64_t refusedCashPerDay = 0;
  std::int64_t pendingPayouts = 0;
  std::int64_t pendingPayoutCents = 0;
  // Commits by the number of requests they carried: counts[i] for sizes up to bounds[i], the
  // last for any size. Empty when each request commits on its own (PostgreSQL).
  std::vector<std::uint64_t> batchBounds;
  std::vector<std::uint64_t> batchCounts;
  std::uint64_t batchJobs = 0;
};

class Metrics {
 public:
  // `operation` is the path without the base ("/pop/award/action"), "/healthz", "/metrics", or
  // anything else (counted as "other"); `resCode` one of the server's codes ("other" beyond).
  void CountRequest(std::string_view operation, std::string_view resCode, double latencyMs);
  std::string Text(const MetricsSnapshot& snapshot) const;

  static constexpr std::array<double, 12> kLatencyBoundsMs = {0.5, 1, 2, 5, 10, 20, 50, 100, 250, 500, 1000, 5000};

 private:
  // The game's operations, then /healthz, /metrics and any other path.
  static constexpr std::size_t kOperations = std::size(protocol::kOperations) + 3;
  // The wire's result codes, then "ok" and "store-down" of /healthz and any other.
  static constexpr std::size_t kCodeCount = std::size(protocol::code::kAll) + 3;
  std::array<std::array<std::atomic<std::uint64_t>, kCodeCount>, kOperations> _requests{};
  std::array<std::atomic<std::uint64_t>, kLatencyBoundsMs.size() + 1> _latency{};
  std::atomic<std::uint64_t> _latencySumMicros{0};
};

}  // namespace server
