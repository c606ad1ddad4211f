#pragma once
// The reward economy an operator tunes in one JSON file: the configuration handed to the game,
// the reward amounts (which shrink as the balance grows, so a withdrawal takes real play) and
// the withdrawal tiers. A missing file means the built-in defaults, which equal
// server/economy/default.json.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/Money.h"
#include "server/Wire.h"

namespace server {

// One band of a reward: while the balance is below `below` (no bound on the last band), the
// amount is drawn evenly from [min, max] cents.
struct AmountBand {
  std::optional<Cents> below;
  Cents min = 0;
  Cents max = 0;
  bool operator==(const AmountBand&) const = default;
};

// A cash tier (`comList`): withdraw once the balance, login days and player level reach it.
struct CashTier {
  std::string target;  // the amount offered, as shown by the game
  Cents minBalance = 0;
  std::int32_t loginDays = 0;
  std::int32_t level = 0;  // the player level (sent as `s3Lvl`; the game reports it as `req-val`)
  std::int32_t limit = 0;  // withdrawals per player through this tier; 0 = no limit
  std::int32_t tag = 0;
  std::int32_t minAccountHours = 0;  // how old the account must be
  bool operator==(const CashTier&) const = default;
};

// A 2048-car tier (`spgList`): withdraw once enough 2048 cars were made, the level reached, and
// the account is old enough and has its login days (the cars are counted on the client's word,
// so the time a player has been playing is what the server can hold on to).
struct CarTier {
  std::string target;
  Cents shownBalance = 0;  // sent as `s1Bal`; the game does not show it
  std::int32_t cars2048 = 0;
  std::int32_t level = 0;
  std::int32_t limit = 0;
  std::int32_t loginDays = 0;
  std::int32_t minAccountHours = 0;
  bool operator==(const CarTier&) const = default;
};

// What one client may do however it talks to the server. Kept in the database, so several
// servers on one PostgreSQL hold them together. 0 turns one off.
struct AbuseLimits {
  std::int32_t registrationsPerAddressPerHour = 20;
  // Over time at most one 2048 car per this many seconds is counted; up to car2048Burst of them
  // may come together (a lucky-draw 2048 right after a merged one), and a report past that is
  // refused until the interval has passed.
  std::int32_t car2048MinIntervalSeconds = 180;
  std::int32_t car2048Burst = 3;
  std::int32_t car2048PerDay = 24;
  bool operator==(const AbuseLimits&) const = default;
};

// The operator's estimate of what one advertisement shown to a player earns, in ten-thousandths
// of the money unit ("0.0150" is 150): an advertisement earns a fraction of a cent. The server
// pays nothing by it; the economy report weighs what players withdraw against it.
struct AdRevenue {
  std::int64_t rewarded = 0;
  std::int64_t interstitial = 0;
  bool operator==(const AdRevenue&) const = default;
};

struct AdRevenueTable {
  AdRevenue byDefault;                         // any country not listed
  std::map<std::string, AdRevenue> byCountry;  // two-letter upper-case codes
  const AdRevenue& For(std::string_view country) const;
  bool operator==(const AdRevenueTable&) const = default;
};

// "0.0150" → 150: digits, at most four decimals, never negative; anything else is refused.
std::optional<std::int64_t> ParseRevenue(std::string_view text);

// What a client may claim for the merges the server was told of. The game reports one merge per
// launch (the first it counts) and none while the lucky draw or the level screen is open, so a
// counted merge stands for several made; these bounds are that many, measured with the built-in
// player, with a margin (economy/default.json says how). 0 turns one off.
struct ClaimLimits {
  // Lucky-draw points one counted merge may stand for: spin n (400 points each, 150 to start)
  // needs 400 n - 150 <= this x the counted merges.
  std::int32_t spinPointsPerMerge = 0;
  // Experience one counted merge may stand for: the level a withdrawal reports needs no more
  // experience, from level 1, than this x the counted merges.
  std::int32_t expPerMerge = 0;
  // Counted merges between two merged 2048 cars; one sooner is taken as a lucky-draw prize
  // while the spins the counted merges allow have not all brought one, and refused after that.
  std::int32_t mergesPer2048 = 0;
  // Cash credited to one player in one day, whatever it is for.
  Cents cashPerDay = 0;
  // The experience each player level needs to leave it, from level 1 (the game's level table);
  // the last one holds for every level above.
  std::vector<std::int32_t> levelExp;
  bool operator==(const ClaimLimits&) const = default;
};

// The experience a player needs, from level 1, to stand at `level`.
std::int64_t ExperienceFor(const ClaimLimits& claims, std::int32_t level);

struct Economy {
  wire::ConfigQuaroS2CData config;
  Cents newPlayerReward = 3000;
  std::vector<AmountBand> mergeDirect;  // "/pop/award/action"
  std::vector<AmountBand> mergeOffer;   // "/pop/award/show"
  std::int32_t offerAdMultiplier = 2;   // a claim after an advertisement pays this many times
  std::vector<AmountBand> luckyDraw;    // "/pop/rdm/draw"
  Cents minPayout = 100;                // smallest balance any withdrawal moves
  std::vector<CashTier> cashTiers;
  std::vector<CarTier> carTiers;
  std::int32_t dayOffsetMinutes = 0;    // calendar days start at 00:00 UTC + this offset
  AbuseLimits limits;
  AdRevenueTable adRevenue;
  ClaimLimits claims;
  bool operator==(const Economy&) const = default;
};

Economy DefaultEconomy();

struct EconomyLoad {
  std::optional<Economy> economy;
  std::string error;
};

// Keys missing from the text keep the defaults; unknown keys, wrong types, malformed amounts,
// bands out of order and malformed configuration rules are refused with a message.
EconomyLoad ParseEconomy(std::string_view text);
EconomyLoad LoadEconomyFile(const std::string& path);

// The band that applies to `balance`, and a draw from it; `random` is any 64-bit value.
Cents PickAmount(const std::vector<AmountBand>& bands, Cents balance, std::uint64_t random);

}  // namespace server
