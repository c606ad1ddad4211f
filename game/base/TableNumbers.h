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
// Splits at every `separator`; "a||b" gives "a", "", "b" and "" gives one empty piece.
std::vector<std::string_view> Split(std::string_view text, char separator);

}  // namespace TableNumbers
