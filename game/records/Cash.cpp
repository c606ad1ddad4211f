/*
 * Turns whole cents into the record's JSON number and back, preferring a float that survives the
 * round trip.
 */
#include "game/records/Cash.h"

#include <cmath>

#include "runtime/services/Json.h"

bool CashAsFloat(const Cash& cash, float& out) {
  const float f = static_cast<float>(static_cast<double>(cash.cents) / 100.0);
  // 100000001 cents become 1000000.0f, which reads back as 100000000: false.
  if (!std::isfinite(f) || std::llround(static_cast<double>(f) * 100.0) != cash.cents) return false;
  out = f;
  return true;
}

double QuaroJsonNumber(const Cash& cash) {
  float f = 0;
  if (CashAsFloat(cash, f)) return runtime::json::FloatForJson(f);
  return static_cast<double>(cash.cents) / 100.0;
}

bool QuaroJsonFromNumber(double number, Cash& cash) {
  // Keeps number * 100 below 1e15, within llround's range.
  if (!std::isfinite(number) || std::fabs(number) >= 1e13) return false;
  cash.cents = std::llround(number * 100.0);
  return true;
}
