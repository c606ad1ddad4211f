#pragma once
// Country codes as ISO 3166 writes them, and the country the system is set to.
#include <optional>
#include <string>
#include <string_view>

namespace runtime {

class CountryCodes {
public:
  // The two-letter code (upper case) of a country given by its two-letter code ("us" -> "US") or
  // by its three-letter one ("USA" -> "US", ICU's table); none for anything else, so nothing
  // but two letters A-Z ever comes out. Any two letters are taken as they are: a country the
  // game does not know still plays, in its default language.
  static std::optional<std::string> ToAlpha2(std::string_view code);
  // The country of a locale name ("pt_BR.UTF-8" -> "BR", "de-AT" -> "AT"); "" when it names none
  // ("C", "POSIX", "en").
  static std::string FromLocale(std::string_view locale);
  // The country of the system locale (LC_ALL, else LC_MESSAGES, else LANG), or "".
  static std::string System();
};

}  // namespace runtime
