#pragma once
// What the device's country decides for the profile: the text language and the phone dialling
// code (without "+"). Countries the game has no entry for read Chinese texts ("zh") and "86".
#include <string_view>

struct CountryInfo {
  std::string_view Language;
  std::string_view PhoneAreaNumber;

  // `countryCode` is upper case and compared exactly; an empty code is "any other".
  static CountryInfo ForCountry(std::string_view countryCode);
};
