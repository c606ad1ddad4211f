#pragma once
// The economy report of an autoplay run: what the player earned, how fast it progressed, which
// advertisements it watched, when each withdrawal tier came within reach. Filled by the built-in
// player as it plays; written as JSON (the same run gives the same bytes), as a summary table
// and as an SVG chart of cash, coins and level over time.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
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
  // Screens the player pressed a button on, with how often.
  std::map<std::string, int64_t> screensUsed;
  // The sound effects that began, by name, as the player would have heard them.
  std::map<std::string, int64_t> soundsHeard;

  std::string ToJson() const;
  std::string SummaryTable() const;
  std::string ToSvg() const;
};

// Rounds to cents (reports show money as written, not as the float sum it came from).
double Cents(double value);

}  // namespace autoplay
