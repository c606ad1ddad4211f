#pragma once
// Per-player token buckets for the crediting operations: `rate` requests a second on average,
// up to `burst` at once. Buckets that have refilled are dropped, so memory stays bounded by the
// players active in the last few seconds.
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace server {

class RateLimiter {
 public:
  // rate 0 turns the limit off.
  RateLimiter(double ratePerSecond, double burst);

  // `nowSeconds` is any steady clock in seconds.
  bool Allow(std::string_view key, double nowSeconds);
  bool Enabled() const { return _rate > 0; }

 private:
  struct Bucket {
    double tokens;
    double updated;
  };
  struct KeyHash {
    using is_transparent = void;  // looked up by view, so a request allocates no key
    std::size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  struct Shard {
    std::mutex mutex;
    std::unordered_map<std::string, Bucket, KeyHash, std::equal_to<>> buckets;
    std::size_t sweepAt = 4096;  // grows with the live entries, so sweeps stay rare
  };
  void Sweep(Shard& shard, double now);

  double _rate;
  double _burst;
  std::array<Shard, 16> _shards;
};

}  // namespace server
