#include "runtime/services/CountryCodes.h"

#include <unicode/uloc.h>

#include <cctype>
#include <cstdlib>
#include <map>

namespace runtime {
namespace {

// Letters A-Z only, in upper case; none when `code` holds anything else.
std::optional<std::string> UpperLetters(std::string_view code) {
  std::string out;
  for (char c : code) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u > 127 || !std::isalpha(u)) return std::nullopt;
    out.push_back(static_cast<char>(std::toupper(u)));
  }
  return out;
}

// Three letters to two, for every country ICU knows, built once.
const std::map<std::string, std::string>& Alpha3Table() {
  static const std::map<std::string, std::string> table = [] {
    std::map<std::string, std::string> t;
    for (const char* const* two = uloc_getISOCountries(); two && *two; ++two) {
      const std::string localeId = std::string("_") + *two;
      const char* three = uloc_getISO3Country(localeId.c_str());
      if (three && std::string_view(three).size() == 3) t.emplace(three, *two);
    }
    return t;
  }();
  return table;
}

}  // namespace

std::optional<std::string> CountryCodes::ToAlpha2(std::string_view code) {
  if (code.size() != 2 && code.size() != 3) return std::nullopt;
  std::optional<std::string> letters = UpperLetters(code);
  if (!letters || letters->size() == 2) return letters;
  const auto& table = Alpha3Table();
  const auto it = table.find(*letters);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

std::string CountryCodes::FromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; BCP 47 style "de-AT" is taken too.
  if (size_t cut = locale.find_first_of(".@"); cut != std::string_view::npos) locale = locale.substr(0, cut);
  size_t sep = locale.find_first_of("_-");
  if (sep == std::string_view::npos) return {};
  std::string_view region = locale.substr(sep + 1);
  if (size_t more = region.find_first_of("_-"); more != std::string_view::npos) region = region.substr(0, more);
  if (region.size() != 2) return {};
  return UpperLetters(region).value_or("");
}

std::string CountryCodes::System() {
  // The first of these that is set decides, as it does for every other program.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return FromLocale(value);
  }
  return {};
}

}  // namespace runtime
