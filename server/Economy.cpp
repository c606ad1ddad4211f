/*
 * Turns an economy file into a checked set of rewards, tiers and limits, and works out amounts
 * from them. Loading starts from the built-in defaults, and a reader lays the file's sections over
 * them one by one, stopping at the first error. The caller gets either a complete economy or an
 * error text, so a half-read file never takes effect. The remaining functions are plain lookups on
 * the loaded figures: experience for a level, revenue for a country and an amount for a balance.
 * Money is held in whole cents and advertisement revenue in ten-thousandths, so no sum goes
 * through floating point.
 */
#include "server/Economy.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

namespace server {
namespace {

using nlohmann::json;

// An empty `below` makes the band open-ended, as the last band of a list has to be.
AmountBand Band(std::optional<Cents> below, Cents min, Cents max) { return AmountBand{below, min, max}; }

// Collects the first error with the path of the offending key.
class Reader {
 public:
  // Empty means no failure so far; ParseEconomy decides by this text whether the load succeeded.
  std::string error;

  // Returns false so that a check can report and leave in one statement. Later errors are dropped,
  // because the first one is the place to start mending the file.
  bool Fail(const std::string& where, const std::string& what) {
    if (error.empty()) error = where + " " + what;
    return false;
  }

  // Turns a misspelt key into an error; otherwise it would be skipped and the default would stay
  // without a word. It also proves that the value is an object, which the lookups that follow it
  // rely on.
  bool OnlyKeys(const json& object, const std::string& where, std::initializer_list<const char*> keys) {
    if (!object.is_object()) return Fail(where, "must be an object");
    for (auto it = object.begin(); it != object.end(); ++it) {
      bool known = false;
      for (const char* key : keys) known = known || it.key() == key;
      if (!known) return Fail(where.empty() ? it.key() : where + "." + it.key(), "is not a known key");
    }
    return true;
  }

  // An absent key is a success that leaves `out` alone, so the default already there survives.
  // Text, Money and the section readers work the same way, and a key that must be present needs
  // its own contains check. Only the lower bound can be chosen; a tighter upper bound is up to the
  // caller.
  bool Int(const json& object, const char* key, const std::string& where, std::int32_t& out,
           std::int64_t min = std::numeric_limits<std::int32_t>::min()) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    const std::string path = where.empty() ? key : where + "." + key;
    if (!it->is_number_integer()) return Fail(path, "must be an integer");
    // Read as 64 bits so that 2147483648, one past the 32-bit maximum, fails the range check
    // instead of wrapping to a negative number.
    const auto value = it->get<std::int64_t>();
    if (value < min || value > std::numeric_limits<std::int32_t>::max()) return Fail(path, "is out of range");
    out = static_cast<std::int32_t>(value);
    return true;
  }

  bool Text(const json& object, const char* key, const std::string& where, std::string& out) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_string()) return Fail(where.empty() ? key : where + "." + key, "must be a string");
    out = it->get<std::string>();
    return true;
  }

  // Amounts must be quoted in the file: a JSON number such as 1.50 is refused, since it would
  // arrive as a binary fraction rather than exact cents.
  bool Money(const json& object, const char* key, const std::string& where, Cents& out) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    const std::string path = where.empty() ? key : where + "." + key;
    if (!it->is_string()) return Fail(path, "must be a decimal text such as \"1.50\"");
    const auto cents = ParseMoney(it->get<std::string>());
    if (!cents || *cents < 0) return Fail(path, "must be a non-negative amount with at most two decimals");
    out = *cents;
    return true;
  }

  // A list in the file replaces the default list as a whole. Bounds must rise and only the last
  // band goes without one, so every balance falls in some band and PickAmount can take the first
  // match. The bands are gathered in a local list, so an error leaves `out` as it was.
  bool Bands(const json& object, const char* key, std::vector<AmountBand>& out) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_array() || it->empty()) return Fail(key, "must be a non-empty list of bands");
    std::vector<AmountBand> bands;
    for (std::size_t i = 0; i < it->size(); ++i) {
      const std::string where = std::string(key) + "[" + std::to_string(i) + "]";
      const json& item = (*it)[i];
      if (!OnlyKeys(item, where, {"below", "min", "max"})) return false;
      AmountBand band;
      if (item.contains("below")) {
        Cents below = 0;
        if (!Money(item, "below", where, below)) return false;
        band.below = below;
      }
      // Money accepts a missing key, so without this check a band could pass with an amount nobody
      // set.
      if (!item.contains("min") || !item.contains("max")) return Fail(where, "needs min and max");
      if (!Money(item, "min", where, band.min) || !Money(item, "max", where, band.max)) return false;
      if (band.max < band.min) return Fail(where, "has max below min");
      const bool last = i + 1 == it->size();
      // These two checks also make the comparison below valid: every band already stored was not
      // the last, so it has a bound to read. With bounds 5.00 and 5.00 the second is refused, as
      // no balance could ever reach that band.
      if (last && band.below) return Fail(where, "is the last band and must not have a bound");
      if (!last && !band.below) return Fail(where, "needs a bound (only the last band has none)");
      if (!bands.empty() && band.below && *band.below <= *bands.back().below)
        return Fail(where, "bound must be above the previous band's");
      bands.push_back(band);
    }
    out = std::move(bands);
    return true;
  }

  // Fields are written straight into `c`, so a failure partway leaves some of them changed; that
  // does no harm because ParseEconomy then drops the whole economy.
  bool Config(const json& object, wire::ConfigQuaroS2CData& c) {
    auto it = object.find("config");
    if (it == object.end()) return true;
    const json& cfg = *it;
    if (!OnlyKeys(cfg, "config", {"CoinInitCount", "LDCfg", "LBCoin", "LBShowInterval", "Merge1", "Merge2",
                                  "InterAD", "B1", "B2", "BID", "KS", "EDTimes", "EDCoin", "VInterval", "AdData"}))
      return false;
    const std::string w = "config";
    if (!(Int(cfg, "CoinInitCount", w, c.CoinInitCount) && Text(cfg, "LDCfg", w, c.LDCfg) &&
          Int(cfg, "LBCoin", w, c.LBCoin) && Int(cfg, "LBShowInterval", w, c.LBShowInterval) &&
          Int(cfg, "Merge1", w, c.Merge1) && Int(cfg, "Merge2", w, c.Merge2) && Int(cfg, "InterAD", w, c.InterAD) &&
          Int(cfg, "B1", w, c.B1) && Int(cfg, "B2", w, c.B2) && Text(cfg, "BID", w, c.BID) &&
          Text(cfg, "KS", w, c.KS) && Int(cfg, "EDTimes", w, c.EDTimes) && Int(cfg, "EDCoin", w, c.EDCoin) &&
          Int(cfg, "VInterval", w, c.VInterval) && Text(cfg, "AdData", w, c.AdData)))
      return false;
    // The rules are checked after the merge, so the text in force is checked even when the file's
    // config section names neither key.
    std::string why;
    if (!wire::IsValidLuckyDrawRule(c.LDCfg, &why)) return Fail("config.LDCfg", "is malformed: " + why);
    if (!wire::IsValidAdRule(c.AdData, &why)) return Fail("config.AdData", "is malformed: " + why);
    return true;
  }

  // The file's tiers replace the default ones and are not merged with them by target. A field left
  // out of a tier keeps the value CashTier starts with, not that of a built-in tier. The tag is
  // the one number here that may be negative.
  bool CashTiers(const json& object, std::vector<CashTier>& out) {
    auto it = object.find("cashTiers");
    if (it == object.end()) return true;
    // The withdrawal screen always shows the first cash tier, so one must exist.
    if (!it->is_array() || it->empty()) return Fail("cashTiers", "must be a non-empty list");
    std::vector<CashTier> tiers;
    for (std::size_t i = 0; i < it->size(); ++i) {
      const std::string where = "cashTiers[" + std::to_string(i) + "]";
      const json& item = (*it)[i];
      if (!OnlyKeys(item, where, {"target", "minBalance", "loginDays", "level", "limit", "tag", "minAccountHours"}))
        return false;
      CashTier tier;
      if (!item.contains("target") || !item.contains("minBalance")) return Fail(where, "needs target and minBalance");
      if (!(Text(item, "target", where, tier.target) && Money(item, "minBalance", where, tier.minBalance) &&
            Int(item, "loginDays", where, tier.loginDays, 0) && Int(item, "level", where, tier.level, 0) &&
            Int(item, "limit", where, tier.limit, 0) && Int(item, "tag", where, tier.tag) &&
            Int(item, "minAccountHours", where, tier.minAccountHours, 0)))
        return false;
      tiers.push_back(tier);
    }
    out = std::move(tiers);
    return true;
  }

  // Unlike the cash tiers this list may be empty, which leaves no car tiers at all.
  bool CarTiers(const json& object, std::vector<CarTier>& out) {
    auto it = object.find("carTiers");
    if (it == object.end()) return true;
    if (!it->is_array()) return Fail("carTiers", "must be a list");
    std::vector<CarTier> tiers;
    for (std::size_t i = 0; i < it->size(); ++i) {
      const std::string where = "carTiers[" + std::to_string(i) + "]";
      const json& item = (*it)[i];
      if (!OnlyKeys(item, where,
                    {"target", "shownBalance", "cars2048", "level", "limit", "loginDays", "minAccountHours"}))
        return false;
      CarTier tier;
      if (!item.contains("target") || !item.contains("cars2048")) return Fail(where, "needs target and cars2048");
      if (!(Text(item, "target", where, tier.target) && Money(item, "shownBalance", where, tier.shownBalance) &&
            Int(item, "cars2048", where, tier.cars2048, 0) && Int(item, "level", where, tier.level, 0) &&
            Int(item, "limit", where, tier.limit, 0) && Int(item, "loginDays", where, tier.loginDays, 0) &&
            Int(item, "minAccountHours", where, tier.minAccountHours, 0)))
        return false;
      tiers.push_back(tier);
    }
    out = std::move(tiers);
    return true;
  }

  // Both figures are required, so a country cannot take one from the file and the other from the
  // defaults.
  bool Revenue(const json& object, const std::string& where, AdRevenue& out) {
    if (!OnlyKeys(object, where, {"rewarded", "interstitial"})) return false;
    for (const char* key : {"rewarded", "interstitial"}) {
      auto it = object.find(key);
      if (it == object.end()) return Fail(where, std::string("needs ") + key);
      // A value that is not text becomes an empty result here, so a bare number and badly formed
      // text share one message.
      const auto value = it->is_string() ? ParseRevenue(it->get<std::string>()) : std::nullopt;
      if (!value) return Fail(where + "." + key, "must be a decimal text with at most four decimals such as \"0.0150\"");
      (std::string_view(key) == "rewarded" ? out.rewarded : out.interstitial) = *value;
    }
    return true;
  }

  // Works on a copy of the current table, so the file may give only the default or only the
  // countries and the other part stays. The copy is put in place after everything has passed.
  bool AdRevenues(const json& object, AdRevenueTable& out) {
    auto it = object.find("adRevenue");
    if (it == object.end()) return true;
    // "reasoning" is the operator's note on where the estimates come from; the server ignores it.
    if (!OnlyKeys(*it, "adRevenue", {"default", "byCountry", "reasoning"})) return false;
    AdRevenueTable table = out;
    if (auto d = it->find("default"); d != it->end() && !Revenue(*d, "adRevenue.default", table.byDefault)) return false;
    if (auto by = it->find("byCountry"); by != it->end()) {
      if (!by->is_object()) return Fail("adRevenue.byCountry", "must be an object of countries");
      // Naming byCountry drops every built-in country. With only "BR" in the file, "IN" then earns
      // the default figure, and an empty object leaves the default for all.
      table.byCountry.clear();
      for (auto c = by->begin(); c != by->end(); ++c) {
        const std::string& code = c.key();
        const std::string where = "adRevenue.byCountry." + code;
        if (code.size() != 2 || !std::isupper(static_cast<unsigned char>(code[0])) ||
            !std::isupper(static_cast<unsigned char>(code[1])))
          return Fail(where, "is not a two-letter upper-case country code");
        if (!Revenue(*c, where, table.byCountry[code])) return false;
      }
    }
    // The note is read only to insist that it is text, then thrown away.
    std::string note;
    if (!Text(*it, "reasoning", "adRevenue", note)) return false;
    out = std::move(table);
    return true;
  }

  // Each figure may be zero except the burst, which must be at least 1. An absent figure keeps its
  // default.
  bool Limits(const json& object, AbuseLimits& out) {
    auto it = object.find("limits");
    if (it == object.end()) return true;
    const json& item = *it;
    // "reasoning" is the operator's note on how the figures were chosen; the server ignores it.
    if (!OnlyKeys(item, "limits",
                  {"registrationsPerAddressPerHour", "car2048MinIntervalSeconds", "car2048Burst", "car2048PerDay",
                   "reasoning"}))
      return false;
    std::string note;
    return Int(item, "registrationsPerAddressPerHour", "limits", out.registrationsPerAddressPerHour, 0) &&
           Int(item, "car2048MinIntervalSeconds", "limits", out.car2048MinIntervalSeconds, 0) &&
           Int(item, "car2048Burst", "limits", out.car2048Burst, 1) &&
           Int(item, "car2048PerDay", "limits", out.car2048PerDay, 0) && Text(item, "reasoning", "limits", note);
  }

  bool Claims(const json& object, ClaimLimits& out) {
    auto it = object.find("claims");
    if (it == object.end()) return true;
    const json& item = *it;
    if (!OnlyKeys(item, "claims",
                  {"spinPointsPerMerge", "expPerMerge", "mergesPer2048", "cashPerDay", "levelExp", "reasoning"}))
      return false;
    std::string note;
    if (!(Int(item, "spinPointsPerMerge", "claims", out.spinPointsPerMerge, 0) &&
          Int(item, "expPerMerge", "claims", out.expPerMerge, 0) &&
          Int(item, "mergesPer2048", "claims", out.mergesPer2048, 0) &&
          Money(item, "cashPerDay", "claims", out.cashPerDay) && Text(item, "reasoning", "claims", note)))
      return false;
    // The list is replaced as a whole, and it may not be empty because the last figure stands for
    // all higher levels.
    if (auto levels = item.find("levelExp"); levels != item.end()) {
      if (!levels->is_array() || levels->empty()) return Fail("claims.levelExp", "must be a non-empty list");
      std::vector<std::int32_t> exp;
      for (const json& value : *levels) {
        // The cap keeps totals well inside 64 bits: even the highest 32-bit level needs at most
        // about 2.1 billion steps of 1000000, near 2.1 x 10^15.
        if (!value.is_number_integer() || value.get<std::int64_t>() < 0 || value.get<std::int64_t>() > 1000000)
          return Fail("claims.levelExp", "must hold whole numbers from 0 to 1000000");
        exp.push_back(value.get<std::int32_t>());
      }
      out.levelExp = std::move(exp);
    }
    return true;
  }
};

}  // namespace

// Adds up the experience needed to reach `level` from level 1, where entry i is the step from
// level i + 1 to level i + 2. With the list {60, 120}, level 3 needs 60 + 120 = 180, and level 5
// needs 180 + 2 x 120 = 420. Level 1 and anything below it need 0, as does any level when the list
// is empty.
std::int64_t ExperienceFor(const ClaimLimits& claims, std::int32_t level) {
  std::int64_t total = 0;
  if (claims.levelExp.empty()) return 0;
  // Levels far past the list all need its last figure: no loop runs long on a huge claim.
  const std::int64_t steps = std::max<std::int64_t>(0, std::int64_t{level} - 1);
  const auto listed = static_cast<std::int64_t>(claims.levelExp.size());
  for (std::int64_t i = 0; i < std::min(steps, listed); ++i) total += claims.levelExp[static_cast<std::size_t>(i)];
  if (steps > listed) total += (steps - listed) * claims.levelExp.back();
  return total;
}

// The values used for whatever the file leaves out, and the starting point of every parse. They
// are set directly and skip the reader's checks, so an edit here must keep the same rules by hand,
// such as rising bounds and an unbounded last band.
Economy DefaultEconomy() {
  Economy e;
  e.newPlayerReward = 10;
  // A single unbounded band covers every balance; from 0 to 0 it always picks 0, so by default a
  // merge pays nothing directly.
  e.mergeDirect = {Band({}, 0, 0)};
  e.mergeOffer = {Band({}, 0, 1)};
  e.offerAdMultiplier = 2;
  e.luckyDraw = {Band({}, 1, 3)};
  e.minPayout = 100;
  // An account must have been open for the login days it shows: n calendar days can be touched
  // in little over (n - 1) days, so (n - 1) x 24 hours.
  e.cashTiers = {CashTier{"3", 300, 3, 10, 1, 1, 48}, CashTier{"4", 400, 7, 25, 1, 0, 144},
                 CashTier{"5", 500, 14, 40, 1, 0, 312}, CashTier{"7", 700, 28, 60, 1, 0, 648},
                 CashTier{"20", 2000, 60, 90, 0, 0, 1416}};
  // The last figure follows the same rule as for the cash tiers: 35 login days give 34 x 24 = 816
  // hours. Change the two together.
  e.carTiers = {CarTier{"5", 500, 60, 70, 1, 35, 816}, CarTier{"10", 1000, 150, 90, 1, 60, 1416},
                CarTier{"20", 2000, 300, 120, 0, 90, 2136}};
  e.limits = AbuseLimits{};
  e.dayOffsetMinutes = 0;
  e.claims.spinPointsPerMerge = 120;
  e.claims.expPerMerge = 130;
  e.claims.mergesPer2048 = 10;
  // In cents, so 1000.00 a day.
  e.claims.cashPerDay = 100000;
  e.claims.levelExp = {60, 120, 200, 300, 420, 560, 720, 900, 1100, 1400, 1450, 1490, 1540, 1590, 1630, 1680, 1720,
                       1770, 1820, 1860, 1910, 1960, 2000, 2050, 2100, 2140, 2190, 2240, 2280, 2330, 2380, 2420,
                       2470, 2510, 2560, 2610, 2650, 2700, 2750, 2790, 2840, 2890, 2930, 2980, 3020, 3070, 3120,
                       3160, 3210, 3260, 3300, 3350, 3400, 3440, 3490, 3540, 3580, 3630, 3680, 3720, 3770, 3810,
                       3860, 3910, 3950, 4000};
  // In ten-thousandths, as ParseRevenue returns them: 250 is 0.0250 and 100 is 0.0100.
  e.adRevenue.byDefault = AdRevenue{250, 100};
  const AdRevenue low{40, 15}, lowest{30, 12};
  e.adRevenue.byCountry = {{"AR", AdRevenue{80, 35}}, {"BD", lowest},          {"BR", AdRevenue{80, 35}},
                           {"ID", low},                {"IN", low},             {"MX", AdRevenue{90, 40}},
                           {"NP", lowest},             {"PE", AdRevenue{70, 30}}, {"PH", low},
                           {"PK", lowest}};
  return e;
}

// The result holds an economy or an error, never both. A file needs to name only what differs from
// the defaults, and an empty object gives exactly the defaults.
EconomyLoad ParseEconomy(std::string_view text) {
  EconomyLoad result;
  // With exceptions off, bad JSON comes back as a discarded value instead of being thrown.
  const json root = json::parse(text.begin(), text.end(), nullptr, false);
  if (root.is_discarded()) {
    result.error = "economy file is not valid JSON";
    return result;
  }
  Reader r;
  Economy e = DefaultEconomy();
  // The key check has to come first, as it proves the root is an object before anything is looked
  // up in it. The chain then stops at the first section that fails.
  const bool ok =
      r.OnlyKeys(root, "", {"config", "newPlayerReward", "mergeDirect", "mergeOffer", "offerAdMultiplier",
                            "luckyDraw", "minPayout", "cashTiers", "carTiers", "dayOffsetMinutes", "limits",
                            "adRevenue", "claims"}) &&
      r.Config(root, e.config) && r.Money(root, "newPlayerReward", "", e.newPlayerReward) &&
      r.Bands(root, "mergeDirect", e.mergeDirect) && r.Bands(root, "mergeOffer", e.mergeOffer) &&
      r.Int(root, "offerAdMultiplier", "", e.offerAdMultiplier, 1) && r.Bands(root, "luckyDraw", e.luckyDraw) &&
      r.Money(root, "minPayout", "", e.minPayout) && r.CashTiers(root, e.cashTiers) &&
      r.CarTiers(root, e.carTiers) && r.Int(root, "dayOffsetMinutes", "", e.dayOffsetMinutes, -24 * 60) &&
      r.Limits(root, e.limits) && r.AdRevenues(root, e.adRevenue) && r.Claims(root, e.claims);
  // Int takes no upper bound, so the two upper limits are checked here: offsets run from -1440 to
  // 1440 minutes and the multiplier from 1 to 100.
  if (ok && (e.dayOffsetMinutes > 24 * 60)) r.Fail("dayOffsetMinutes", "is out of range");
  if (ok && e.offerAdMultiplier > 100) r.Fail("offerAdMultiplier", "is out of range");
  // Tests the error text and not `ok`, which stays true when one of the two checks above fails.
  if (!r.error.empty()) {
    result.error = r.error;
    return result;
  }
  result.economy = std::move(e);
  return result;
}

// Puts the path in front of a parse error, so the message names the file as well as the key.
EconomyLoad LoadEconomyFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return EconomyLoad{std::nullopt, "cannot read economy file " + path};
  std::ostringstream text;
  text << in.rdbuf();
  EconomyLoad load = ParseEconomy(text.str());
  if (!load.economy) load.error = path + ": " + load.error;
  return load;
}

// Gives the amount in ten-thousandths: "0.0150" becomes 150 and "1.5" becomes 15000. Signs,
// spaces, ".5" and "1." are refused, and so is a fifth decimal, which would otherwise have to be
// rounded. Nine whole digits at most keep the result far below the 64-bit limit.
std::optional<std::int64_t> ParseRevenue(std::string_view text) {
  const auto point = text.find('.');
  // Without a point, `point` is npos and this takes the whole text.
  const std::string_view whole = text.substr(0, point);
  const std::string_view decimals = point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() || whole.size() > 9 || !digits(whole)) return std::nullopt;
  if (point != std::string_view::npos && (decimals.empty() || decimals.size() > 4 || !digits(decimals)))
    return std::nullopt;
  std::int64_t value = 0;
  for (char c : whole) value = value * 10 + (c - '0');
  std::int64_t fraction = 0;
  // Missing decimals count as zeros, so "5" after the point is read as 5000 and not as 5.
  for (std::size_t i = 0; i < 4; ++i) fraction = fraction * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
  return value * 10000 + fraction;
}

// The match is exact, so "br" gets the default figure even when "BR" is listed. The reference
// points into this table and must not outlive it or a change to it.
const AdRevenue& AdRevenueTable::For(std::string_view country) const {
  auto it = byCountry.find(std::string(country));
  return it == byCountry.end() ? byDefault : it->second;
}

// Maps a random number onto the band for this balance; the same number and balance give the same
// amount. Take a band below 500 paying 10 to 20, then a last band paying 1 to 3. A balance of 499
// uses the first, and a random value of 7 gives 10 + 7 % 11 = 17. A balance of exactly 500 uses
// the last.
Cents PickAmount(const std::vector<AmountBand>& bands, Cents balance, std::uint64_t random) {
  if (bands.empty()) return 0;
  const AmountBand* band = &bands.back();
  for (const auto& candidate : bands)
    if (candidate.below && balance < *candidate.below) {
      band = &candidate;
      break;
    }
  // The added 1 makes `max` itself reachable and keeps the divisor from being zero when min equals
  // max. It relies on max not being below min, which the reader enforces.
  const auto span = static_cast<std::uint64_t>(band->max - band->min) + 1;
  return band->min + static_cast<Cents>(random % span);
}

}  // namespace server
