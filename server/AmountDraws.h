#pragma once
// Where the server's random amounts come from (merge rewards, offers, lucky draws). Real players
// get draws from the system's random source, one engine per thread. A server on its test clock
// may be given a seed instead: then a draw is a function of the seed, the player and the
// player's own count of what is drawn (its merges, its spins), so a run against a fresh server
// repeats to the cent, even when two of its requests cross on the way.
#include <cstdint>
#include <optional>
#include <string_view>

namespace server {

struct PlayerRow;

class AmountDraws {
 public:
  explicit AmountDraws(std::optional<std::uint64_t> seed = std::nullopt) : _seed(seed) {}

  // Any 64-bit value, for the `count`th draw of kind `what` of player `p`. Safe to call from
  // many threads at once.
  std::uint64_t Next(const PlayerRow& p, std::string_view what, std::int64_t count) const;
  bool seeded() const { return _seed.has_value(); }

 private:
  std::optional<std::uint64_t> _seed;
};

}  // namespace server
