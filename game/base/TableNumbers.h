#pragma once
// Numbers written as text in the tables and in server answers: decimal, '.' as the decimal point,
// whatever the device's locale. Spaces around the number are allowed; anything else is not.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace TableNumbers {

// A whole number in the 32-bit range ("12", "-3", "+7"); false for anything else.
bool ParseInt32(std::string_view text, int32_t& out);
// A finite decimal number that fits a float ("1.5", "-0.25", "3", "1e3"); false for anything
// else, including "1,5", "inf" and "nan".
bool ParseFloat(std::string_view text, float& out);
// An amount of money as a decimal number ("12.5", "0.83", "-3") in whole cents, the nearest cent
// when it has more decimals; false for anything ParseFloat refuses or beyond +-10^13.
bool ParseCents(std::string_view text, int64_t& cents);
// Cents as a decimal text with two decimals and '.' ("12.50", "-0.05", "0.00").
std::string CentsText(int64_t cents);
// Splits at every `separator`; "a||b" gives "a", "", "b" and "" gives one empty piece.
std::vector<std::string_view> Split(std::string_view text, char separator);

}  // namespace TableNumbers
