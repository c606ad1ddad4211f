/*
 * Converts money between decimal text and a whole number of cents, with integer arithmetic
 * throughout so nothing is rounded. ParseMoney refuses malformed text with nullopt; FormatMoney
 * always writes two decimals.
 */
#include "server/Money.h"

#include <cstdio>

namespace server {

std::optional<Cents> ParseMoney(std::string_view text) {
  bool negative = false;
  if (!text.empty() && text.front() == '-') {
    negative = true;
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  const auto dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view frac = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  // Fifteen digits keep the total below 10^17, well within a signed 64-bit range. ".5" is refused
  // here, "5." just below.
  if (whole.empty() || whole.size() > 15) return std::nullopt;
  if (dot != std::string_view::npos && (frac.empty() || frac.size() > 2)) return std::nullopt;
  Cents units = 0;
  for (char c : whole) {
    if (c < '0' || c > '9') return std::nullopt;
    units = units * 10 + (c - '0');
  }
  Cents cents = 0;
  // Always two rounds, so a missing digit counts as zero: "12.5" gives 50 cents, 1250 in all.
  for (std::size_t i = 0; i < 2; ++i) {
    cents *= 10;
    if (i < frac.size()) {
      const char c = frac[i];
      if (c < '0' || c > '9') return std::nullopt;
      cents += c - '0';
    }
  }
  const Cents total = units * 100 + cents;
  return negative ? -total : total;
}

std::string FormatMoney(Cents cents) {
  const bool negative = cents < 0;
  // Work in unsigned so the smallest value does not overflow when negated.
  const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(cents)
                                                : static_cast<unsigned long long>(cents);
  char text[32];
  // The sign is written apart because -5 / 100 is 0 and would lose it; -5 prints as "-0.05".
  std::snprintf(text, sizeof text, "%s%llu.%02llu", negative ? "-" : "", magnitude / 100, magnitude % 100);
  return text;
}

}  // namespace server
