/*
 * Formats amounts and plain numbers through ICU formatters that are cached per language-country
 * code. The public calls take one mutex, look up or build the formatter with FindOrMake, and use
 * it before letting the lock go. Currency and number formatters live in separate maps, because the
 * same code needs a different formatter for each. Failures return none and put a reason in the
 * caller's error string, if one was given; they are not cached.
 */
#include "runtime/services/CurrencyFormat.h"

#include <unicode/decimfmt.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace runtime {
namespace {

// A run uses one or two codes; the cap only keeps a flood of odd codes from growing memory.
constexpr std::size_t kMaxCachedFormatters = 32;
// Language tags are short; anything longer is not one the game would ever pass.
constexpr std::size_t kMaxTagLength = 64;

// The values index g_cache, so they must stay 0 and 1 unless the array changes with them.
enum class Kind { Currency, Number };

struct Entry {
  std::unique_ptr<icu::NumberFormat> format;
  std::string currency;
};

std::mutex g_mutex;
std::unordered_map<std::string, Entry> g_cache[2];

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Checks run from cheap to costly: length, characters, then ICU. The language may not be empty, so
// "und-JP", which ICU parses to a locale without a language, is refused. An underscore, as in
// "en_US", already fails the character check.
bool ParseLocale(std::string_view code, icu::Locale& locale, std::string* error) {
  if (code.empty()) {
    SetError(error, "empty language-country code");
    return false;
  }
  if (code.size() > kMaxTagLength) {
    SetError(error, "language-country code too long");
    return false;
  }
  // Only letters, digits and '-' occur in the tags we accept; ICU rejects the rest too, but
  // checking first keeps odd bytes out of the error text.
  for (char c : code) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!ok) {
      SetError(error, "malformed language-country code");
      return false;
    }
  }
  UErrorCode status = U_ZERO_ERROR;
  // StringPiece takes a length, so the view needs no terminating NUL; the length check above keeps
  // the cast in range.
  locale = icu::Locale::forLanguageTag(icu::StringPiece(code.data(), static_cast<int32_t>(code.size())), status);
  if (U_FAILURE(status) || locale.isBogus() || locale.getLanguage()[0] == '\0') {
    SetError(error, "malformed language-country code \"" + std::string(code) + "\"");
    return false;
  }
  return true;
}

// Builds (or finds) the formatter; called with g_mutex held.
Entry* FindOrMake(Kind kind, std::string_view code, std::string* error) {
  // The returned pointer is good only while the lock is held, since a later call may empty the
  // map.
  auto& cache = g_cache[static_cast<int>(kind)];
  const std::string key(code);
  if (auto it = cache.find(key); it != cache.end()) return &it->second;

  icu::Locale locale = icu::Locale::getRoot();
  // Only numbers may come with an empty code; they then keep the root locale, whereas a currency
  // cannot be chosen without a country.
  if (kind == Kind::Currency || !code.empty()) {
    if (!ParseLocale(code, locale, error)) return nullptr;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> format(kind == Kind::Currency
                                                ? icu::NumberFormat::createCurrencyInstance(locale, status)
                                                : icu::NumberFormat::createInstance(locale, status));
  if (U_FAILURE(status) || !format) {
    SetError(error, "no number format for \"" + key + "\"");
    return nullptr;
  }
  std::string currency;
  if (kind == Kind::Currency) {
    icu::UnicodeString iso(format->getCurrency());
    iso.toUTF8String(currency);
    // XXX is ICU's "no currency"; an unknown country lands there.
    if (currency.empty() || currency == "XXX") {
      SetError(error, "no currency known for \"" + key + "\"");
      return nullptr;
    }
  } else {
    // Numbers get fixed decimals, so 1234.5 becomes "1,234.50" in the root locale; currency
    // formatters keep the decimals ICU gives their currency.
    format->setMinimumFractionDigits(2);
    format->setMaximumFractionDigits(2);
    format->setGroupingUsed(true);
  }
  // ICU rounds halves to even by default, which would turn 12.5 yen into 12 instead of 13.
  format->setRoundingMode(icu::NumberFormat::kRoundHalfUp);
  // The whole map goes when a 33rd code arrives. Clearing has to come before the insert, or the
  // entry returned below would be destroyed with the rest.
  if (cache.size() >= kMaxCachedFormatters) cache.clear();
  auto [it, inserted] = cache.emplace(key, Entry{std::move(format), std::move(currency)});
  return &it->second;
}

std::optional<std::string> FormatWith(Kind kind, double value, std::string_view code, std::string* error) {
  if (!std::isfinite(value)) {
    SetError(error, "amount is not a finite number");
    return std::nullopt;
  }
  // Held through the format call as well, because the entry belongs to the shared cache.
  std::lock_guard lock(g_mutex);
  Entry* entry = FindOrMake(kind, code, error);
  if (!entry) return std::nullopt;
  icu::UnicodeString text;
  entry->format->format(value, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace

std::optional<std::string> CurrencyFormat::Format(double amount, std::string_view languageCountry,
                                                  std::string* error) {
  return FormatWith(Kind::Currency, amount, languageCountry, error);
}

std::optional<std::string> CurrencyFormat::FormatNumber(double value, std::string_view languageCountry,
                                                        std::string* error) {
  return FormatWith(Kind::Number, value, languageCountry, error);
}

std::optional<std::string> CurrencyFormat::CurrencyCode(std::string_view languageCountry, std::string* error) {
  std::lock_guard lock(g_mutex);
  Entry* entry = FindOrMake(Kind::Currency, languageCountry, error);
  if (!entry) return std::nullopt;
  // Returns a copy, made before the lock is released. The formatter built for this lookup stays
  // cached for Format.
  return entry->currency;
}

void CurrencyFormat::ClearCache() {
  std::lock_guard lock(g_mutex);
  for (auto& cache : g_cache) cache.clear();
}

}  // namespace runtime
