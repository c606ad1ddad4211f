/*
 * Keeps the server's request counters and renders them, together with a snapshot passed in by the
 * caller, as Prometheus text. CountRequest turns the operation and result code into table indexes
 * and adds to atomics; Text reads those atomics without stopping the counting. Names outside the
 * known tables fall into a last "other" slot, so the set of labels stays fixed whatever paths
 * clients send. The name tables here and the array sizes in the class must agree, since indexes
 * from one are used in the other.
 */
#include "server/Metrics.h"

#include <cstdarg>
#include <cstdio>

#include "server/Wire.h"

namespace server {
namespace {

// "other" must stay last: OperationIndex leaves the final entry out of its search and returns it
// when nothing matches.
constexpr std::string_view kExtraOperations[] = {"/healthz", "/metrics", "other"};

// The wire's codes, then the two of /healthz, then whatever else.
constexpr std::string_view kExtraCodes[] = {"ok", "store-down", "other"};
// Joined at compile time into one table whose positions are the second index of _requests. The
// final "other" is CodeIndex's fallback, so new codes go before it.
constexpr auto kCodes = [] {
  std::array<std::string_view, std::size(wire::code::kAll) + std::size(kExtraCodes)> all{};
  std::size_t i = 0;
  for (const std::string_view code : wire::code::kAll) all[i++] = code;
  for (const std::string_view code : kExtraCodes) all[i++] = code;
  return all;
}();

// The refusals of each limit, by the code that answers them.
struct LimitCode {
  const char* limit;
  std::string_view code;
};
// A code listed here must also be in kCodes; otherwise CodeIndex falls back to "other" and the
// limit would report that slot's count.
constexpr LimitCode kLimitCodes[] = {
    {"player_rate", wire::code::kRateLimited},
    {"registrations_per_address", wire::code::kRegistrationLimited},
    {"car2048_interval", wire::code::kUploadTooSoon},
    {"car2048_per_day", wire::code::kUploadDayLimit},
    {"account_age", wire::code::kAccountTooNew},
    {"body_size", wire::code::kTooLarge},
};

// With N wire operations, "/healthz" gives N, "/metrics" N + 1 and any other path N + 2.
std::size_t OperationIndex(std::string_view operation) {
  for (std::size_t i = 0; i < std::size(wire::kAllOperations); ++i)
    if (wire::PathOf(wire::kAllOperations[i]) == operation) return i;
  for (std::size_t i = 0; i + 1 < std::size(kExtraOperations); ++i)
    if (kExtraOperations[i] == operation) return std::size(wire::kAllOperations) + i;
  return std::size(wire::kAllOperations) + std::size(kExtraOperations) - 1;
}

// The inverse of OperationIndex. The index is not checked, so it must be below kOperations.
std::string_view OperationName(std::size_t index) {
  if (index < std::size(wire::kAllOperations)) return wire::PathOf(wire::kAllOperations[index]);
  return kExtraOperations[index - std::size(wire::kAllOperations)];
}

std::size_t CodeIndex(std::string_view code) {
  for (std::size_t i = 0; i + 1 < std::size(kCodes); ++i)
    if (kCodes[i] == code) return i;
  return std::size(kCodes) - 1;
}

// Appends one formatted line. The attribute has the compiler check the arguments against the
// format. Text beyond 255 characters is cut, the closing newline with it, so long fixed text such
// as the HELP lines is appended directly instead.
[[gnu::format(printf, 2, 3)]] void Line(std::string& out, const char* format, ...) {
  char buffer[256];
  va_list values;
  va_start(values, format);
  std::vsnprintf(buffer, sizeof buffer, format, values);
  va_end(values);
  out += buffer;
}

}  // namespace

// May run on several threads at once. The adds are separate and relaxed, so a scrape in between
// can see a request in one counter and not yet in another.
void Metrics::CountRequest(std::string_view operation, std::string_view resCode, double latencyMs) {
  // Checked inside a member because both sizes are private to the class.
  static_assert(std::size(wire::kAllOperations) + std::size(kExtraOperations) == kOperations);
  static_assert(std::size(kCodes) == kCodeCount);
  _requests[OperationIndex(operation)][CodeIndex(resCode)].fetch_add(1, std::memory_order_relaxed);
  // Finds the first bound not below the latency: exactly 5 ms lands in slot 3, 7 ms in slot 4
  // (bound 10), and anything over 5000 ms in the extra slot 12.
  std::size_t bucket = 0;
  while (bucket < kLatencyBoundsMs.size() && latencyMs > kLatencyBoundsMs[bucket]) ++bucket;
  _latency[bucket].fetch_add(1, std::memory_order_relaxed);
  // Kept in whole microseconds so that an integer add is enough; the fraction is dropped.
  _latencySumMicros.fetch_add(static_cast<std::uint64_t>(latencyMs * 1000), std::memory_order_relaxed);
}

std::string Metrics::Text(const MetricsSnapshot& s) const {
  std::string out;
  out += "# HELP quaro_requests_total Requests answered, by operation and result code.\n";
  out += "# TYPE quaro_requests_total counter\n";
  // Totals per code over all operations, gathered in the same pass and used further down for the
  // refusals by limit.
  std::array<std::uint64_t, kCodeCount> byCode{};
  for (std::size_t op = 0; op < kOperations; ++op)
    for (std::size_t code = 0; code < kCodeCount; ++code) {
      const std::uint64_t n = _requests[op][code].load(std::memory_order_relaxed);
      byCode[code] += n;
      // Combinations never seen are left out, which keeps the scrape short.
      if (n == 0) continue;
      // A string_view need not end in a null, hence the explicit lengths.
      Line(out, "quaro_requests_total{operation=\"%.*s\",code=\"%.*s\"} %llu\n",
           static_cast<int>(OperationName(op).size()), OperationName(op).data(),
           static_cast<int>(kCodes[code].size()), kCodes[code].data(), static_cast<unsigned long long>(n));
    }

  out += "# HELP quaro_request_duration_seconds From a request read whole to its answer handed to the socket.\n";
  out += "# TYPE quaro_request_duration_seconds histogram\n";
  // Prometheus buckets are cumulative while _latency holds separate slots: slots of 3, 2, 0 are
  // written as 3, 5, 5.
  std::uint64_t cumulative = 0;
  for (std::size_t i = 0; i <= kLatencyBoundsMs.size(); ++i) {
    cumulative += _latency[i].load(std::memory_order_relaxed);
    // Bounds are held in milliseconds and written in seconds, so 250 becomes 0.25. The slot past
    // the last bound becomes +Inf.
    if (i < kLatencyBoundsMs.size())
      Line(out, "quaro_request_duration_seconds_bucket{le=\"%g\"} %llu\n", kLatencyBoundsMs[i] / 1000.0,
           static_cast<unsigned long long>(cumulative));
    else
      Line(out, "quaro_request_duration_seconds_bucket{le=\"+Inf\"} %llu\n", static_cast<unsigned long long>(cumulative));
  }
  Line(out, "quaro_request_duration_seconds_sum %.6f\n", _latencySumMicros.load(std::memory_order_relaxed) / 1e6);
  // Reuses the running total rather than loading again, so the count equals the +Inf bucket even
  // while requests are being counted.
  Line(out, "quaro_request_duration_seconds_count %llu\n", static_cast<unsigned long long>(cumulative));

  if (!s.batchCounts.empty()) {
    out += "# HELP quaro_commit_batch_size Requests carried by each commit of the store.\n";
    out += "# TYPE quaro_commit_batch_size histogram\n";
    std::uint64_t commits = 0;
    // The counts run one past the bounds, and that last entry is written as +Inf.
    for (std::size_t i = 0; i < s.batchCounts.size(); ++i) {
      commits += s.batchCounts[i];
      if (i < s.batchBounds.size())
        Line(out, "quaro_commit_batch_size_bucket{le=\"%llu\"} %llu\n", static_cast<unsigned long long>(s.batchBounds[i]),
             static_cast<unsigned long long>(commits));
      else
        Line(out, "quaro_commit_batch_size_bucket{le=\"+Inf\"} %llu\n", static_cast<unsigned long long>(commits));
    }
    Line(out, "quaro_commit_batch_size_sum %llu\n", static_cast<unsigned long long>(s.batchJobs));
    Line(out, "quaro_commit_batch_size_count %llu\n", static_cast<unsigned long long>(commits));
  }

  out += "# HELP quaro_open_connections Client connections open now.\n";
  out += "# TYPE quaro_open_connections gauge\n";
  Line(out, "quaro_open_connections %lld\n", static_cast<long long>(s.openConnections));
  out += "# HELP quaro_connections_timed_out_total Connections closed by a deadline (idle, request, answer).\n";
  out += "# TYPE quaro_connections_timed_out_total counter\n";
  Line(out, "quaro_connections_timed_out_total %llu\n", static_cast<unsigned long long>(s.timedOutConnections));
  out += "# HELP quaro_connections_evicted_total Idle connections closed to make room for a new one at --max-connections.\n";
  out += "# TYPE quaro_connections_evicted_total counter\n";
  Line(out, "quaro_connections_evicted_total %llu\n", static_cast<unsigned long long>(s.evictedConnections));

  out += "# HELP quaro_refusals_total Requests and connections refused, by the limit that refused them.\n";
  out += "# TYPE quaro_refusals_total counter\n";
  // Unlike the request series, these are written even at zero.
  for (const LimitCode& l : kLimitCodes)
    Line(out, "quaro_refusals_total{limit=\"%s\"} %llu\n", l.limit,
         static_cast<unsigned long long>(byCode[CodeIndex(l.code)]));
  // The claims checked against the merges the server counted.
  for (const auto& [limit, count] : {std::pair<const char*, std::uint64_t>{"claim_spin", s.refusedSpinClaims},
                                     {"claim_car2048", s.refusedCar2048Claims},
                                     {"claim_level", s.refusedLevelClaims},
                                     {"cash_per_day", s.refusedCashPerDay}})
    Line(out, "quaro_refusals_total{limit=\"%s\"} %llu\n", limit, static_cast<unsigned long long>(count));
  Line(out, "quaro_refusals_total{limit=\"connections\"} %llu\n",
       static_cast<unsigned long long>(s.refusedConnectionsTotal));
  Line(out, "quaro_refusals_total{limit=\"connections_per_address\"} %llu\n",
       static_cast<unsigned long long>(s.refusedConnectionsPerAddress));

  out += "# HELP quaro_pending_payouts Withdrawals waiting for an operator to pay them.\n";
  out += "# TYPE quaro_pending_payouts gauge\n";
  Line(out, "quaro_pending_payouts %lld\n", static_cast<long long>(s.pendingPayouts));
  out += "# HELP quaro_pending_payout_amount The money they hold, in the game's currency.\n";
  out += "# TYPE quaro_pending_payout_amount gauge\n";
  // Split with integer arithmetic to avoid rounding; the padding matters, as 1205 cents must read
  // 12.05.
  Line(out, "quaro_pending_payout_amount %lld.%02lld\n", static_cast<long long>(s.pendingPayoutCents / 100),
       static_cast<long long>(s.pendingPayoutCents % 100));
  return out;
}

}  // namespace server
