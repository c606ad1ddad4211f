#pragma once
// Money and numbers written the way the player's locale writes them (ICU).
//
// A language-country code such as "ja-JP" picks the currency (yen), its symbol and placement, the
// grouping and the decimals: 12 → "￥12", 12.5 in "pt-BR" → "R$ 12,50". Formatters are built once
// per code and reused. A code that is not a well-formed language-country tag, or whose country
// has no currency ("zh-XX"), yields none: ICU would otherwise write a placeholder such as
// "XXX 12.50" or "¤ 12.50", which no player should see.
//
// Halves round away from zero (12.345 → 12.35, ¥12.5 → ¥13), as money is usually written.
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

class CurrencyFormat {
public:
  // The amount in the currency of `languageCountry`, with that currency's usual decimals.
  static std::optional<std::string> Format(double amount, std::string_view languageCountry,
                                           std::string* error = nullptr);
  // The number with exactly two decimals and the locale's digit grouping ("1,234.50" in "en-US",
  // "1.234,50" in "de-DE"). An empty code uses the invariant form "1,234.50".
  static std::optional<std::string> FormatNumber(double value, std::string_view languageCountry,
                                                 std::string* error = nullptr);
  // The ISO 4217 code of the currency `languageCountry` uses ("JPY"), or none as for Format.
  static std::optional<std::string> CurrencyCode(std::string_view languageCountry,
                                                 std::string* error = nullptr);
  // Drops every cached formatter (tests; memory).
  static void ClearCache();
};

}  // namespace runtime
