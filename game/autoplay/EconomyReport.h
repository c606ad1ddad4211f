#pragma once
// The economy report of an autoplay run: what the player earned, how fast it progressed, which
// advertisements it watched, when each withdrawal tier came within reach. Filled by the built-in
// player as it plays; written as JSON (the same run gives the same bytes), as a summary table
// and as an SVG chart of cash, coins and level over time.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace autoplay {

struct ReportSample {
  double t = 0;        // game seconds
  double cash = 0;     // gold balance
  int64_t coins = 0;
  int32_t level = 0;   // game level (the street)
  int32_t playerLevel = 0;
};

struct TierSeen {
  std::string target;      // the amount the tier pays out
  double minBalance = 0;
  int32_t loginDays = 0;
  int32_t level = 0;       // player level required
  std::optional<double> reachedAt;  // game seconds
};

// The operator's estimate of what one advertisement earns, in ten-thousandths of the money unit
// (the economy file writes "0.0150", kept as 150): an estimate may be a fraction of a cent.
struct AdRevenueEstimate {
  int64_t rewarded = 0;
  int64_t interstitial = 0;
};
// "0.0150" → 150; digits with at most four decimals, nothing else.
std::optional<int64_t> ParseRevenue(std::string_view text);
// "REWARDED,INTERSTITIAL", as --ad-revenue takes it.
std::optional<AdRevenueEstimate> ParseAdRevenue(std::string_view text);

// One day of play: what happened on it (earned, withdrawn, watched) and where the player stood
// at its end. Money in cents, as the server books it.
struct DayRow {
  int32_t day = 0;  // 1 for the first
  int32_t playerLevel = 0;
  int32_t unlocks = 0;  // what has unlocked so far: the two below
  int32_t skinsUnlocked = 0;  // skins the player level has made available
  int32_t tiersOpen = 0;      // withdrawal tiers whose login days and level are met
  int64_t coinsEarned = 0;
  int64_t cashEarnedCents = 0;
  int64_t cashWithdrawnCents = 0;
  int64_t cashOwedCents = 0;  // the balance at the day's end
  std::vector<std::string> tiersPaid;  // targets of the payouts made ("cars 50" for a 2048-car tier)
  std::map<std::string, int64_t> adsByKind;
  int32_t luckyDraws = 0;
  int32_t levelsPassed = 0;
  int64_t levelsFailed = 0;
};

// The logical requests of one operation (all attempts of each together) and what became of them.
struct RequestTally {
  int64_t made = 0;
  int64_t succeeded = 0;   // answered with success
  int64_t refused = 0;     // answered with any other result code
  int64_t unanswered = 0;  // no attempt got an answer: the server may or may not have done it
  std::vector<std::string> unansweredKeys;  // their request keys, to look up on the server
};

struct EconomyReport {
  uint64_t seed = 0;
  double seconds = 0;
  int32_t levelsPassed = 0;
  std::vector<double> levelPassedAt;  // game seconds of each pass
  int32_t highestNumber = 0;
  int64_t merges = 0;
  int64_t launches = 0;
  int64_t coinsEarned = 0;
  int64_t coinsSpent = 0;
  double cashEarned = 0;
  double cashWithdrawn = 0;
  std::map<std::string, int64_t> adsByKind;
  int64_t adsFailed = 0;
  int32_t luckyDraws = 0;
  int64_t failuresByCrowding = 0;
  int64_t powerUps = 0;
  int64_t buttonsPressed = 0;
  int64_t stuckScreens = 0;
  int32_t playerLevel = 0;
  int32_t daysPlayed = 0;
  int32_t skinsOwned = 0;
  std::vector<TierSeen> tiers;
  std::vector<ReportSample> samples;
  int32_t maxPlayerLevel = 0;  // the experience table's last level
  int32_t unlocksAtStart = 0;  // skins a new player has (no tier is open on the first day)
  AdRevenueEstimate adRevenue;
  std::vector<DayRow> days;

  // Estimated revenue of a day's advertisements, in ten-thousandths.
  int64_t RevenueOf(const DayRow& row) const;
  // Screens the player pressed a button on, with how often.
  std::map<std::string, int64_t> screensUsed;
  // The sound effects that began, by name, as the player would have heard them.
  std::map<std::string, int64_t> soundsHeard;
  // The requests made to the server, by operation path.
  std::map<std::string, RequestTally> requests;

  std::string ToJson() const;
  std::string SummaryTable() const;
  // Over time for a run of one day; over the days (progress, and the operator's money) for more.
  std::string ToSvg() const;

private:
  std::string DaysSvg() const;
};

// Rounds to cents (reports show money as written, not as the float sum it came from).
double Cents(double value);

}  // namespace autoplay
