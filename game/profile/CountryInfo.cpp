/*
 * Scans a small constant table for an exact country match and falls back to a fixed pair. The
 * views point at string literals, so results stay valid for the whole run.
 */
#include "game/profile/CountryInfo.h"

namespace {
struct Row {
  std::string_view country;
  CountryInfo info;
};
constexpr Row kRows[] = {
    {"BD", {"bn", "880"}}, {"NP", {"ne", "977"}}, {"PK", {"ur", "92"}}, {"AE", {"ar", "971"}},
    {"PH", {"fil", "63"}}, {"MX", {"es", "52"}},  {"PE", {"es", "51"}}, {"BR", {"pt", "55"}},
    {"KR", {"ko", "82"}},  {"AU", {"en", "61"}},  {"DE", {"de", "49"}}, {"AR", {"es", "54"}},
    {"JP", {"ja", "81"}},  {"ID", {"id", "62"}},  {"SA", {"ar", "966"}}, {"GB", {"en", "44"}},
    {"IN", {"hi", "91"}},  {"US", {"en", "1"}},   {"RU", {"ru", "7"}},  {"FR", {"fr", "33"}},
    {"CA", {"en", "1"}},
};
}  // namespace

CountryInfo CountryInfo::ForCountry(std::string_view countryCode) {
  for (const auto& row : kRows)
    if (row.country == countryCode) return row.info;
  // "BR" gives "pt" and "55"; "br" matches no row and ends here.
  return {"zh", "86"};
}
