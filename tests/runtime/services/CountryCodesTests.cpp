// Country codes: two letters as they come, three letters through ISO 3166's table, nothing else;
// the country of a locale name.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/services/CountryCodes.h"

namespace {
using runtime::CountryCodes;

// Runs tables of inputs through ToAlpha2 and FromLocale and compares each answer. ToAlpha2 returns
// an optional: "XX" passes because two letters are not looked up, while "XXX" gives none.
// FromLocale returns a plain string, empty when there is no country. A failing row prints its
// input and the loop goes on.
TEST(CountryCodes, TwoLettersAsTheyComeThreeThroughTheTableNothingElse) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"US", "US"},         {"us", "US"},         {"USA", "US"},        {"usa", "US"},
      {"BRA", "BR"},        {"DEU", "DE"},        {"JPN", "JP"},        {"GBR", "GB"},
      {"IDN", "ID"},        {"PAK", "PK"},        {"THA", "TH"},        {"XX", "XX"},
      {"XXX", std::nullopt}, {"ZZZ", std::nullopt}, {"", std::nullopt},  {"U", std::nullopt},
      {"USAA", std::nullopt}, {"U1", std::nullopt}, {"US ", std::nullopt}, {"../", std::nullopt},
      {"\xc3\x9c" "S", std::nullopt}};
  for (const auto& [code, alpha2] : cases) EXPECT_EQ(CountryCodes::ToAlpha2(code), alpha2) << "'" << code << "'";
}

// Only a two-letter part right after the language counts, and an encoding or "@" suffix is
// dropped. So "en_USA" gives "", though ToAlpha2 would accept "USA".
TEST(CountryCodes, CountryFromTheLocaleName) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"pt_BR.UTF-8", "BR"}, {"de-AT", "AT"},  {"en_us", "US"}, {"sr_RS@latin", "RS"}, {"ja_JP.eucJP", "JP"},
      {"C", ""},             {"POSIX", ""},    {"en", ""},      {"en_USA", ""},       {"zh_Hant_TW", ""},
      {"", ""},              {"en_1A", ""}};
  for (const auto& [locale, country] : cases) EXPECT_EQ(CountryCodes::FromLocale(locale), country) << locale;
}

}  // namespace
