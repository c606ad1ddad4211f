#include "server/AmountDraws.h"

#include <random>

#include "server/Fnv.h"
#include "server/Store.h"

namespace server {
namespace {

// splitmix64's finaliser: every input bit reaches every output bit.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

std::uint64_t Add(std::uint64_t hash, std::string_view text) {
  return Mix(Fnv1a(text, hash) ^ text.size());
}

}  // namespace

std::uint64_t AmountDraws::Next(const PlayerRow& p, std::string_view what, std::int64_t count) const {
  if (_seed) {
    // The player as a fresh server on the game's calendar knows it the same way every run: by
    // when it registered and with what codes (its id is random).
    std::uint64_t h = Mix(*_seed);
    h = Mix(h ^ static_cast<std::uint64_t>(p.createdMs));
    h = Add(h, p.signCount);
    h = Add(h, p.prdCode);
    h = Add(h, what);
    return Mix(h ^ static_cast<std::uint64_t>(count));
  }
  thread_local std::mt19937_64 engine{[] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }()};
  return engine();
}

}  // namespace server
