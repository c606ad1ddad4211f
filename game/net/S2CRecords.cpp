/*
 * Turns the tiers' required gold balances from text into numbers.
 */
#include "game/net/S2CRecords.h"

#include <limits>

#include "game/base/TableNumbers.h"

namespace {
float Requirement(const std::string& text) {
  float value = 0;
  if (TableNumbers::ParseFloat(text, value)) return value;
  // Infinity, not 0: a requirement of 0 would be met by any balance that is not negative.
  return std::numeric_limits<float>::infinity();
}
}  // namespace

float ComList::S1Bal() const { return Requirement(s1Bal); }
float SpgList::S1Bal() const { return Requirement(s1Bal); }
