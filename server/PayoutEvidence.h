#pragma once
// What an operator needs beside a pending payout to decide whether to pay it: the account's age
// and login days, the merges the server counted, what was credited by kind, the claims the
// checks refused and how near the player came to their bounds, and the other accounts made from
// the same address or device around the time this one was; then the rules that find it
// doubtful, each by name. `--list-payouts` prints both with each payout.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "server/Economy.h"
#include "server/Store.h"

namespace server {

class SqlConnection;

struct PayoutEvidence {
  std::int64_t accountAgeHours = 0;  // when the payout was asked for
  std::int32_t loginDays = 0;
  std::int32_t countedMerges = 0;
  std::int32_t cars2048 = 0;
  std::map<std::string, Cents> creditsByKind;  // ledger kinds with a positive amount
  Cents debits = 0;                            // payouts and resets
  bool ledgerMatchesBalance = true;            // the entries add up to the balance they record
  std::int32_t refusedSpins = 0, refusedCars2048 = 0, refusedLevels = 0, refusedCash = 0;
  std::int32_t peakSpinNeed = 0, peakExpNeed = 0, leastCar2048Gap = -1;  // as PlayerRow keeps them
  Cents peakCashDay = 0;
  std::int32_t sameAddress = 0;  // other accounts registered from the player's address in the window
  std::int32_t sameDevice = 0;   // other accounts with the player's device codes in the window
};

struct PayoutReview {
  PayoutEvidence evidence;
  std::vector<std::string> doubtful;  // the names of the rules that find the payout doubtful
};

// Hours either side of a registration in which accounts from one address or device are counted.
inline constexpr std::int64_t kSameOriginWindowHours = 72;

// Reads the evidence of `payout` inside a transaction the caller opened and applies the rules.
PayoutReview ReviewPayout(SqlConnection& conn, const PayoutRow& payout, const Economy& economy);

// The rules, by name, on evidence already read.
std::vector<std::string> DoubtfulRules(const PayoutEvidence& e, const Economy& economy);

}  // namespace server
