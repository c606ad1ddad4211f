/*
 * Converts text to numbers and back through std::from_chars, which ignores the locale. The three
 * parsers share one path: trim blanks, drop a leading plus, convert, and refuse unless the whole
 * text was used up. The output is written last, so refused text leaves the caller's variable as it
 * was.
 */
#include "game/base/TableNumbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace TableNumbers {
namespace {

std::string_view Trim(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// from_chars takes no '+'; a '+' followed by another sign is still refused below.
std::string_view StripPlus(std::string_view text) {
  if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
  return text;
}

}  // namespace

bool ParseInt32(std::string_view text, int32_t& out) {
  text = StripPlus(Trim(text));
  if (text.empty()) return false;
  int32_t value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // "12x" converts to 12 but stops at the x, so the end pointer refuses it; 2147483648 is out of
  // range and sets ec.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  out = value;
  return true;
}

bool ParseFloat(std::string_view text, float& out) {
  text = StripPlus(Trim(text));
  if (text.empty()) return false;
  float value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value,
                                      std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  // from_chars accepts "inf" and "nan", so they are turned away here.
  if (!std::isfinite(value)) return false;
  out = value;
  return true;
}

bool ParseCents(std::string_view text, int64_t& cents) {
  text = StripPlus(Trim(text));
  if (text.empty()) return false;
  double value = 0;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value,
                                      std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
  // A decimal of two places read as a double lies within far less than half a cent of it.
  if (!std::isfinite(value) || std::fabs(value) >= 1e13) return false;
  // 0.29 * 100.0 comes out just under 29, so truncating would lose a cent. The limit above keeps
  // the product below 1e15, well inside int64_t.
  cents = std::llround(value * 100.0);
  return true;
}

std::string CentsText(int64_t cents) {
  const bool negative = cents < 0;
  // Unsigned negation also works for the lowest int64_t, whose magnitude no int64_t can hold. For
  // -5 the magnitude is 5, giving "-0.05".
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  const uint64_t fraction = magnitude % 100;
  return std::string(negative ? "-" : "") + std::to_string(magnitude / 100) + (fraction < 10 ? ".0" : ".") +
         std::to_string(fraction);
}

// The pieces are views into `text`, so its characters must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(separator, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

}  // namespace TableNumbers
