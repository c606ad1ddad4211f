#pragma once
// Cash: an amount of money in whole cents. The player record stores it under its old key as the
// decimal number it always was (12.5, 104.55, 0.0): the float's shortest decimal wherever a float
// carries the amount to the cent, as every stored balance so far does, else the exact decimal.
#include <cstdint>

struct Cash {
  int64_t cents = 0;

  friend bool operator==(const Cash&, const Cash&) = default;
};

// The number the record's JSON holds (see above).
double QuaroJsonNumber(const Cash& cash);
// A stored number read back to the nearest cent; false (nothing changes) beyond +-10^13.
bool QuaroJsonFromNumber(double number, Cash& cash);
// Whether a float carries the amount to the cent, and that float.
bool CashAsFloat(const Cash& cash, float& out);
