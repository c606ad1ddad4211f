#pragma once
// Cash is held as a whole number of cents on the server, never as a float, so a long run of
// small credits adds up exactly. The game reads amounts as decimal text with '.' as the point.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

using Cents = std::int64_t;

// "12", "12.5", "12.50", "-0.05" → cents. Anything else (more than two decimals, grouping,
// exponents, spaces, overflow) is refused.
std::optional<Cents> ParseMoney(std::string_view text);

// Always two decimals: 1250 → "12.50", -5 → "-0.05".
std::string FormatMoney(Cents cents);

}  // namespace server
