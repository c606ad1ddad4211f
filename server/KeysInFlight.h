#pragma once
// The keyed requests handed in and not yet answered, so that a repeat of one meanwhile is told
// so (409) rather than worked on twice. Each is held as a 64-bit tag of its player and key, in
// shards of their own, so the network threads and the answering thread seldom wait for each
// other and nothing is allocated per request beyond the set's node. Memory is bounded by the
// requests in flight. Two requests whose tags meet would only make the later one try again; the
// tags are seeded per process, so nobody can choose keys that meet another player's.
#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <unordered_set>

namespace server {

class KeysInFlight {
 public:
  KeysInFlight();
  // The tag of `key` sent by `player` ('' for a registration).
  std::uint64_t Tag(std::string_view player, std::string_view key) const;
  // False when a request with the same tag is in flight already.
  bool Start(std::uint64_t tag);
  void End(std::uint64_t tag);

 private:
  struct Identity {
    std::size_t operator()(std::uint64_t tag) const { return static_cast<std::size_t>(tag); }
  };
  struct alignas(64) Shard {
    std::mutex mutex;
    std::unordered_set<std::uint64_t, Identity> tags;
  };
  Shard& ShardOf(std::uint64_t tag) { return _shards[tag >> 60]; }

  std::uint64_t _seed;
  std::array<Shard, 16> _shards;
};

}  // namespace server
