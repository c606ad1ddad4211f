#pragma once
// The economy the server's rule tests are written against: rewards of whole units that shrink in
// bands as the balance grows, and withdrawal tiers from 100 up. The shipped economy pays in cents
// and is tuned with the built-in player (scripts/report --days); at its figures the bands, the
// tiers and the ledger could not be told apart in a test. A server a test starts gets this one
// unless the test names an economy, and a test's own partial economy is laid over it.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

inline constexpr const char* kBandedEconomy = R"({
  "newPlayerReward": "30.00",
  "mergeDirect": [
    {"below": "50.00", "min": "0.50", "max": "1.00"}, {"below": "80.00", "min": "0.10", "max": "0.30"},
    {"below": "95.00", "min": "0.02", "max": "0.08"}, {"below": "99.00", "min": "0.01", "max": "0.02"},
    {"min": "0.01", "max": "0.01"}
  ],
  "mergeOffer": [
    {"below": "50.00", "min": "1.50", "max": "3.00"}, {"below": "80.00", "min": "0.30", "max": "0.90"},
    {"below": "95.00", "min": "0.06", "max": "0.24"}, {"below": "99.00", "min": "0.03", "max": "0.06"},
    {"min": "0.01", "max": "0.02"}
  ],
  "offerAdMultiplier": 2,
  "luckyDraw": [
    {"below": "50.00", "min": "2.00", "max": "5.00"}, {"below": "80.00", "min": "0.50", "max": "1.50"},
    {"below": "95.00", "min": "0.10", "max": "0.40"}, {"below": "99.00", "min": "0.05", "max": "0.10"},
    {"min": "0.01", "max": "0.03"}
  ],
  "minPayout": "1.00",
  "cashTiers": [
    {"target": "100", "minBalance": "100.00", "loginDays": 3, "level": 5, "limit": 1, "tag": 1, "minAccountHours": 48},
    {"target": "200", "minBalance": "200.00", "loginDays": 7, "level": 10, "limit": 0, "tag": 0, "minAccountHours": 144},
    {"target": "500", "minBalance": "500.00", "loginDays": 15, "level": 20, "limit": 0, "tag": 0, "minAccountHours": 336},
    {"target": "1000", "minBalance": "1000.00", "loginDays": 30, "level": 30, "limit": 0, "tag": 0, "minAccountHours": 696}
  ],
  "carTiers": [
    {"target": "50", "shownBalance": "50.00", "cars2048": 3, "level": 10, "limit": 0, "loginDays": 3, "minAccountHours": 48},
    {"target": "100", "shownBalance": "100.00", "cars2048": 10, "level": 20, "limit": 0, "loginDays": 7, "minAccountHours": 144},
    {"target": "300", "shownBalance": "300.00", "cars2048": 30, "level": 30, "limit": 0, "loginDays": 15, "minAccountHours": 336}
  ]
})";

// The banded economy with the top-level keys of `overrides` (an economy file's text) put over it.
inline std::string BandedEconomyWith(std::string_view overrides) {
  nlohmann::json economy = nlohmann::json::parse(kBandedEconomy);
  const nlohmann::json over = nlohmann::json::parse(overrides);
  for (const auto& [key, value] : over.items()) economy[key] = value;
  return economy.dump(2);
}

// Whether a server command line names its economy.
inline bool NamesEconomy(const std::vector<std::string>& args) {
  for (const auto& a : args)
    if (a == "--economy") return true;
  return false;
}

}  // namespace testsupport
