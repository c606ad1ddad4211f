/*
 * Decides per key whether a request may pass, using a token bucket refilled by arithmetic at each
 * call rather than by a timer. Keys are hashed onto shards with a mutex each, so keys in different
 * shards do not block one another. A new key may first trigger a sweep of its shard.
 */
#include "server/RateLimiter.h"

#include <algorithm>
#include <functional>

namespace server {
namespace {
constexpr std::size_t kSweepAbove = 4096;  // entries per shard before full buckets are dropped
}

RateLimiter::RateLimiter(double ratePerSecond, double burst)
    : _rate(std::max(0.0, ratePerSecond)), _burst(std::max(1.0, burst)) {}

void RateLimiter::Sweep(Shard& shard, double now) {
  for (auto it = shard.buckets.begin(); it != shard.buckets.end();) {
    const double tokens = it->second.tokens + (now - it->second.updated) * _rate;
    if (tokens >= _burst)
      it = shard.buckets.erase(it);  // a full bucket is the same as no bucket
    else
      ++it;
  }
  // With 5000 entries left, the next sweep waits for 10000.
  shard.sweepAt = std::max(kSweepAbove, 2 * shard.buckets.size());
}

bool RateLimiter::Allow(std::string_view key, double now) {
  if (_rate <= 0) return true;
  Shard& shard = _shards[std::hash<std::string_view>{}(key) % _shards.size()];
  std::lock_guard lock(shard.mutex);
  auto it = shard.buckets.find(key);
  if (it == shard.buckets.end()) {
    if (shard.buckets.size() >= shard.sweepAt) Sweep(shard, now);
    it = shard.buckets.emplace(std::string(key), Bucket{_burst, now}).first;
  }
  Bucket& bucket = it->second;
  // At rate 4 and burst 8, a bucket at 0.5 holds 2.5 after half a second. A clock reading older
  // than updated adds nothing.
  bucket.tokens = std::min(_burst, bucket.tokens + std::max(0.0, now - bucket.updated) * _rate);
  bucket.updated = std::max(bucket.updated, now);
  if (bucket.tokens < 1.0) return false;
  bucket.tokens -= 1.0;
  return true;
}

}  // namespace server
