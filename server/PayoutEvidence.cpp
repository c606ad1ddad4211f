/*
 * Gathers what the database holds about the player behind a payout and turns it into named doubts.
 * ReviewPayout reads the player's row, replays the ledger against the stored balance, and counts
 * other accounts registered around the same time with the same address tag or device codes. The
 * filled evidence then goes to DoubtfulRules, which needs no database and compares it with fixed
 * thresholds and the claim limits in Economy.
 */
#include "server/PayoutEvidence.h"

#include "server/SqlConnection.h"
#include "server/SqlPlayerOps.h"

namespace server {
namespace {

// Near a bound: a claim that came within a tenth of it.
bool Near(std::int64_t peakHundredths, std::int32_t bound) {
  // Multiplied out to stay in whole numbers: for a bound of 20, a peak of 1800 hundredths counts,
  // as 1800 * 10 equals 20 * 100 * 9, while 1799 does not. A bound of zero or less is never near.
  return bound > 0 && peakHundredths * 10 >= std::int64_t{bound} * 100 * 9;
}

}  // namespace

std::vector<std::string> DoubtfulRules(const PayoutEvidence& e, const Economy& economy) {
  const ClaimLimits& c = economy.claims;
  std::vector<std::string> rules;
  if (!e.ledgerMatchesBalance) rules.push_back("ledger-mismatch");
  if (e.refusedSpins + e.refusedCars2048 + e.refusedLevels > 0) rules.push_back("claims-refused");
  if (e.refusedCash > 0) rules.push_back("cash-day-cap-reached");
  if (Near(e.peakSpinNeed, c.spinPointsPerMerge) || Near(e.peakExpNeed, c.expPerMerge))
    rules.push_back("claims-near-bound");
  // One address may be a shared network; several accounts on one device are one person's.
  if (e.sameAddress >= 3) rules.push_back("shared-address");
  if (e.sameDevice >= 1) rules.push_back("shared-device");
  return rules;
}

PayoutReview ReviewPayout(SqlConnection& conn, const PayoutRow& payout, const Economy& economy) {
  PayoutReview review;
  PayoutEvidence& e = review.evidence;
  const auto rows = conn.Query(
      "SELECT created_ms, login_days, merges, cars2048, refused_spins, refused_cars2048, refused_levels, "
      "refused_cash, peak_spin_need, peak_exp_need, least_car2048_gap, peak_cash_day, address_tag, sign_count, "
      "prdt_code, balance_cents FROM players WHERE uuid = $1",
      {payout.playerUuid});
  if (rows.empty()) {
    // The evidence still holds its defaults, which would pass for a matching ledger, so the rules
    // are not run and this name stands alone.
    review.doubtful.push_back("unknown-player");
    return review;
  }
  const auto& r = rows[0];
  auto i32 = [](const SqlCell& cell) { return static_cast<std::int32_t>(AsInt(cell)); };
  const std::int64_t createdMs = AsInt(r[0]);
  e.accountAgeHours = (payout.createdMs - createdMs) / 3600000;
  e.loginDays = i32(r[1]);
  e.countedMerges = i32(r[2]);
  e.cars2048 = i32(r[3]);
  e.refusedSpins = i32(r[4]);
  e.refusedCars2048 = i32(r[5]);
  e.refusedLevels = i32(r[6]);
  e.refusedCash = i32(r[7]);
  e.peakSpinNeed = i32(r[8]);
  e.peakExpNeed = i32(r[9]);
  e.leastCar2048Gap = i32(r[10]);
  e.peakCashDay = AsInt(r[11]);
  const std::string address = AsText(r[12]);
  const std::string sign = AsText(r[13]);
  const std::string prdt = AsText(r[14]);
  const Cents balance = AsInt(r[15]);

  // Entries of 500 and -200 must record balances of 500 and then 300, and the player's row must
  // hold 300 too. This needs the entries oldest first. With no entries, only a zero balance
  // matches.
  Cents sum = 0;
  Cents lastAfter = 0;
  for (const LedgerRow& entry : sql::Ledger(conn, payout.playerUuid)) {
    sum += entry.amount;
    if (sum != entry.balanceAfter) e.ledgerMatchesBalance = false;
    lastAfter = entry.balanceAfter;
    if (entry.amount > 0)
      e.creditsByKind[entry.kind] += entry.amount;
    else
      e.debits -= entry.amount;
  }
  if (sum != balance || lastAfter != balance) e.ledgerMatchesBalance = false;

  const std::int64_t window = kSameOriginWindowHours * 3600000;
  // Accounts without an address tag would otherwise all match one another.
  if (!address.empty()) {
    const auto same = conn.Query(
        "SELECT COUNT(*) FROM players WHERE address_tag = $1 AND created_ms BETWEEN $2 AND $3 AND uuid <> $4",
        {address, createdMs - window, createdMs + window, payout.playerUuid});
    e.sameAddress = same.empty() ? 0 : i32(same[0][0]);
  }
  const auto device = conn.Query(
      "SELECT COUNT(*) FROM players WHERE sign_count = $1 AND prdt_code = $2 AND created_ms BETWEEN $3 AND $4 "
      "AND uuid <> $5",
      {sign, prdt, createdMs - window, createdMs + window, payout.playerUuid});
  e.sameDevice = device.empty() ? 0 : i32(device[0][0]);
  review.doubtful = DoubtfulRules(e, economy);
  return review;
}

}  // namespace server
