#include "server/KeysInFlight.h"

#include <random>

#include "server/Fnv.h"

namespace server {

KeysInFlight::KeysInFlight() {
  std::random_device random;
  _seed = (std::uint64_t{random()} << 32) ^ random();
}

std::uint64_t KeysInFlight::Tag(std::string_view player, std::string_view key) const {
  // From the seed, with a separator no key or uuid holds between the two.
  std::uint64_t hash = Fnv1a(key, Fnv1a("\n", Fnv1a(player, kFnvStart ^ _seed)));
  // FNV's low bits mix better than its high ones; the shard is picked from the top.
  hash ^= hash >> 29;
  hash *= 0xbf58476d1ce4e5b9ull;
  hash ^= hash >> 32;
  return hash;
}

bool KeysInFlight::Start(std::uint64_t tag) {
  Shard& shard = ShardOf(tag);
  std::lock_guard lock(shard.mutex);
  return shard.tags.insert(tag).second;
}

void KeysInFlight::End(std::uint64_t tag) {
  Shard& shard = ShardOf(tag);
  std::lock_guard lock(shard.mutex);
  shard.tags.erase(tag);
}

}  // namespace server
