/*
 * Checks CurrencyFormat in two ways: against text that ICU produces for the same code and amount,
 * and against fixed strings written out by hand. The rest covers rounding of halves, refused codes
 * and amounts, currency names, the formatter cache and plain numbers. Results are optionals, with
 * an error text for failures, so most comparisons use value_or to turn a missing result into an
 * ordinary mismatch.
 */
#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <limits>
#include <memory>
#include <string>

#include "runtime/services/CurrencyFormat.h"

using runtime::CurrencyFormat;

namespace {

// What ICU itself writes for the code, built the plain way, to compare against.
std::string IcuCurrency(const char* tag, double amount) {
  // ICU calls do nothing once status holds a failure, so one check after both is enough. It must
  // come before format is used, since a failed create returns null.
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
  std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createCurrencyInstance(locale, status));
  if (U_FAILURE(status)) return "<icu failed>";
  // ICU rounds halves to even by default, which would turn 12.5 yen into 12; this mode rounds
  // halves away from zero and gives 13.
  format->setRoundingMode(icu::NumberFormat::kRoundHalfUp);
  icu::UnicodeString text;
  format->format(amount, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

TEST(CurrencyFormat, KnownCodes_MatchIcu) {
  const char* codes[] = {"ja-JP", "en-US", "pt-BR", "th-TH", "de-DE", "fr-FR", "ar-SA", "en-IN", "id-ID", "ur-PK"};
  // 12.5 is an exact half for a currency without decimals, 1234567.891 needs grouping and
  // rounding, and -3.25 brings in the minus sign.
  const double amounts[] = {0, 12, 12.5, 12.99, 1234567.891, -3.25};
  for (const char* code : codes) {
    for (double amount : amounts) {
      SCOPED_TRACE(std::string(code) + " " + std::to_string(amount));
      std::string error;
      const auto text = CurrencyFormat::Format(amount, code, &error);
      // Has to stop the test here, because the next line dereferences the optional.
      ASSERT_TRUE(text) << error;
      EXPECT_EQ(*text, IcuCurrency(code, amount));
    }
  }
}

TEST(CurrencyFormat, PlayersCurrency_SymbolPlacementAndDecimals) {
  // Literal texts catch what the comparison with ICU cannot: a setting that is wrong in the same
  // way on both sides.
  const struct {
    const char* code;
    double amount;
    const char* text;
  } cases[] = {
      {"ja-JP", 12, "\uFFE512"},                // full-width yen, no decimals
      {"en-US", 1234.5, "$1,234.50"},
      {"pt-BR", 12.5, "R$\u00A012,50"},         // no-break space after the symbol
      {"th-TH", 12, "\u0E3F12.00"},             // the baht sign
      {"de-DE", 1234.5, "1.234,50\u00A0\u20AC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(CurrencyFormat::Format(c.amount, c.code).value_or("<none>"), c.text);
  }
}

TEST(CurrencyFormat, Halves_RoundAwayFromZero) {
  // Rounding halves to even would give $0.12 here; the negative case below shows the direction is
  // away from zero, not upwards.
  EXPECT_EQ(CurrencyFormat::Format(0.125, "en-US").value_or(""), "$0.13");  // 0.125 is exact in binary
  EXPECT_EQ(CurrencyFormat::Format(-0.125, "en-US").value_or(""), "-$0.13");
  EXPECT_EQ(CurrencyFormat::Format(12.5, "ja-JP").value_or(""), "\uFFE513");
}

TEST(CurrencyFormat, UnknownOrMalformedCodes_AreErrors) {
  // Held as std::string so the last case keeps its embedded zero byte: the explicit length 7
  // covers "en-US", the zero and the "x". As a plain C string it would end early and read as the
  // valid "en-US".
  const std::string cases[] = {
      "",            // nothing
      "zh-XX",       // no such country: ICU would write "XXX 12.50"
      "qq-!!",       // ICU's plain constructor would write "¤ 12.50"
      "en_US",       // not a language tag
      "ja-JP\n",     // a stray line break
      "-JP",         // no language
      std::string(200, 'a'),
      std::string("en-US\0x", 7),
  };
  for (const auto& code : cases) {
    SCOPED_TRACE(code);
    // Declared inside the loop, so a message left by an earlier code cannot satisfy the check for
    // this one.
    std::string error;
    EXPECT_FALSE(CurrencyFormat::Format(12.5, code, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(CurrencyFormat, NotAFiniteAmount_IsAnError) {
  std::string error;
  // ICU would write text for these values, so the refusal has to come from CurrencyFormat itself.
  EXPECT_FALSE(CurrencyFormat::Format(std::numeric_limits<double>::quiet_NaN(), "en-US", &error));
  EXPECT_FALSE(CurrencyFormat::Format(std::numeric_limits<double>::infinity(), "en-US", &error));
  EXPECT_FALSE(error.empty());
}

TEST(CurrencyFormat, CurrencyCode_NamesTheCountrysCurrency) {
  EXPECT_EQ(CurrencyFormat::CurrencyCode("ja-JP").value_or(""), "JPY");
  EXPECT_EQ(CurrencyFormat::CurrencyCode("pt-BR").value_or(""), "BRL");
  // The region decides, not the language: English with India gives the rupee. For the same reason
  // zh-XX has no answer, although its language is known.
  EXPECT_EQ(CurrencyFormat::CurrencyCode("en-IN").value_or(""), "INR");
  EXPECT_FALSE(CurrencyFormat::CurrencyCode("zh-XX"));
}

TEST(CurrencyFormat, CachedFormatter_GivesTheSameTextAfterManyCallsAndAClear) {
  const auto first = CurrencyFormat::Format(99.99, "pt-BR");
  for (int i = 0; i < 100; ++i) ASSERT_EQ(CurrencyFormat::Format(99.99, "pt-BR"), first);
  // More codes than the cache holds do not disturb the answers.
  for (const char* code : {"en-US", "en-GB", "de-DE", "de-AT", "fr-FR", "fr-CA", "es-ES", "es-MX", "it-IT",
                           "nl-NL", "sv-SE", "da-DK", "nb-NO", "fi-FI", "pl-PL", "cs-CZ", "hu-HU", "ro-RO",
                           "ru-RU", "uk-UA", "tr-TR", "el-GR", "he-IL", "ar-EG", "hi-IN", "bn-BD", "th-TH",
                           "vi-VN", "ko-KR", "zh-CN", "zh-TW", "ms-MY", "fil-PH", "ne-NP"}) {
    ASSERT_TRUE(CurrencyFormat::Format(1, code)) << code;
  }
  // pt-BR is not in the list above, so its formatter may have been pushed out by now, and a
  // rebuilt one must give the same text.
  EXPECT_EQ(CurrencyFormat::Format(99.99, "pt-BR"), first);
  CurrencyFormat::ClearCache();
  EXPECT_EQ(CurrencyFormat::Format(99.99, "pt-BR"), first);
}

TEST(CurrencyFormat, FormatNumber_TwoDecimalsWithTheLocalesGrouping) {
  // The 0.005 row shows that halves round away from zero here too, and the last row that grouping
  // repeats every three digits: 1,234,567.
  const struct {
    double value;
    const char* code;
    const char* text;
  } cases[] = {
      {1234.5, "en-US", "1,234.50"},
      {1234.5, "de-DE", "1.234,50"},
      {1234.5, "", "1,234.50"},  // the invariant form
      {90, "", "90.00"},
      {0.005, "en-US", "0.01"},
      {-1234567.891, "en-US", "-1,234,567.89"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.code) + " " + std::to_string(c.value));
    std::string error;
    // On failure the error text becomes part of the compared value, so the test output shows the
    // reason.
    EXPECT_EQ(CurrencyFormat::FormatNumber(c.value, c.code, &error).value_or("<none>: " + error), c.text);
  }
  // The underscore form is refused here just as it is by Format.
  EXPECT_FALSE(CurrencyFormat::FormatNumber(1, "en_US"));
}

}  // namespace
