/*
 * Answers, per country code, how many payment channels there are and which details each takes,
 * from one constant table. The channel questions look up a row through Rules, and the two about
 * details pass its rule and the channel index to Applies. Nothing is stored between calls, so they
 * may come in any order. Picture codes and the length test for phone numbers do not use the table.
 */
#include "game/records/UserQuaroInfo.h"

#include <cctype>

namespace {

// How a country's channels take their details: never, always, or only for channel 0 (e-mail) /
// every channel but 0 (name).
enum class When { Never, Always, ChannelZero, NotChannelZero };

struct CountryChannels {
  std::string_view country;
  int32_t count;
  When email;
  When name;
};

// A row holds code, channel count, e-mail rule and name rule: for BR both channels take an e-mail,
// but only channel 1 also takes a name.
constexpr CountryChannels kCountries[] = {
    {"BD", 1, When::Never, When::Never},           {"NP", 1, When::Never, When::Never},
    {"PK", 2, When::Never, When::Never},           {"AE", 2, When::Never, When::Never},
    {"PE", 1, When::Never, When::Never},           {"JP", 2, When::Never, When::Never},
    {"IN", 1, When::Never, When::Never},           {"SA", 1, When::Never, When::Always},
    {"BR", 2, When::Always, When::NotChannelZero}, {"DE", 1, When::Always, When::Never},
    {"FR", 1, When::Always, When::Never},          {"PH", 2, When::ChannelZero, When::NotChannelZero},
    {"ID", 2, When::ChannelZero, When::Never},     {"GB", 2, When::ChannelZero, When::Never},
    {"RU", 2, When::ChannelZero, When::Never},     {"MX", 1, When::ChannelZero, When::Always},
    {"US", 3, When::ChannelZero, When::NotChannelZero}, {"CA", 3, When::ChannelZero, When::NotChannelZero},
    {"AU", 3, When::ChannelZero, When::NotChannelZero},
};
constexpr CountryChannels kOtherCountry = {"", 3, When::ChannelZero, When::Always};

// The match is exact, so "us" in lower case misses the US row and gets the fallback.
const CountryChannels& Rules(std::string_view country) {
  for (const auto& rules : kCountries)
    if (rules.country == country) return rules;
  return kOtherCountry;
}

bool Applies(When when, int32_t type) {
  switch (when) {
    case When::Never: return false;
    case When::Always: return true;
    case When::ChannelZero: return type == 0;
    case When::NotChannelZero: return type != 0;
  }
  return false;
}

}  // namespace

int32_t UserQuaroInfo::GetChannelTypeCount(std::string_view countryCode) { return Rules(countryCode).count; }

std::string UserQuaroInfo::GetChannelTypeCountryCode(std::string_view countryCode) {
  if (countryCode == "US" || countryCode == "CA" || countryCode == "AU") return "us";
  if (countryCode == "DE" || countryCode == "FR") return "de";
  std::string lower(countryCode);
  // The cast matters: std::tolower is undefined for a negative char.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

bool UserQuaroInfo::IsUserEmail(std::string_view countryCode, int32_t type) {
  return Applies(Rules(countryCode).email, type);
}

bool UserQuaroInfo::IsUserName(std::string_view countryCode, int32_t type) {
  return Applies(Rules(countryCode).name, type);
}

bool UserQuaroInfo::IsPhoneNumber(std::string_view number) {
  // Characters, not bytes: count the bytes that start a UTF-8 sequence.
  std::size_t characters = 0;
  // A continuation byte has the form 10xxxxxx, so a two-byte letter such as C3 A9 counts once.
  for (unsigned char c : number)
    if ((c & 0xC0) != 0x80) ++characters;
  return characters > 4;
}
