/*
 * Turns the totals and samples gathered during a run into three independent texts: JSON for
 * machines, an aligned table for reading, and an SVG chart. Nothing is stored back, so the writers
 * can be called in any order and as often as wanted. Rates are worked out at writing time from the
 * raw totals and the run's seconds, and rounding comes last, so a rounded figure in the JSON is
 * not fed into another one. A run of zero seconds, or one without a passed level, gives zero rates
 * instead of a division by zero.
 */
#include "game/autoplay/EconomyReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <nlohmann/json.hpp>

namespace autoplay {
namespace {
// Divides by the inverse of the unit: 9007 / 100 prints as 90.07, 9007 * 0.01 does not.
double Round(double v, double unit) {
  // The inverse is made whole, so `unit` must be one over a whole number: 0.01 gives 100, 0.001
  // gives 1000. A unit above 2 would give 0 here and NaN below.
  const double inverse = std::round(1.0 / unit);
  // Halves go away from zero: 0.125 to cents is 12.5, then 13, so 0.13, and -0.125 becomes -0.13.
  return std::round(v * inverse) / inverse;
}
// Scales a count to an hour of game time: 50 in 1200 s is 50 * 3600 / 1200 = 150.
double PerHour(double count, double seconds) { return seconds > 0 ? Round(count * 3600.0 / seconds, 0.01) : 0.0; }

// Keeps trailing zeros, so 2.5 with two decimals prints as 2.50 and table columns look even. A
// text longer than 63 characters would be cut, not written past the buffer.
std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}
}  // namespace

// Shares the helper above so that money is rounded the same way in the JSON and in the table.
double Cents(double value) { return Round(value, 0.01); }

std::string EconomyReport::ToJson() const {
  // ordered_json keeps keys in the order they are first set, so the order of the statements below
  // is the order in the output. Moving one changes the bytes of the report.
  nlohmann::ordered_json j;
  j["seed"] = seed;
  j["seconds"] = Round(seconds, 0.001);
  j["levels_passed"] = levelsPassed;
  nlohmann::ordered_json times = nlohmann::ordered_json::array();
  for (double t : levelPassedAt) times.push_back(Round(t, 0.01));
  j["level_passed_at_s"] = times;
  // 600 s with 8 levels passed gives 75. The whole run is counted, including time spent on a level
  // not yet finished.
  j["seconds_per_level"] = levelsPassed > 0 ? Round(seconds / levelsPassed, 0.01) : 0.0;
  j["highest_number"] = highestNumber;
  j["merges"] = merges;
  j["merges_per_min"] = seconds > 0 ? Round(merges * 60.0 / seconds, 0.01) : 0.0;
  j["launches"] = launches;
  j["coins_earned"] = coinsEarned;
  j["coins_spent"] = coinsSpent;
  j["coins_per_hour"] = PerHour(static_cast<double>(coinsEarned), seconds);
  j["cash_earned"] = Cents(cashEarned);
  j["cash_withdrawn"] = Cents(cashWithdrawn);
  // Takes the unrounded sum, not the value already rounded to cents above.
  j["cash_per_hour"] = PerHour(cashEarned, seconds);
  // Starting from an explicit object makes a run without advertisements write {} here; a default
  // value would be written as null.
  nlohmann::ordered_json ads = nlohmann::ordered_json::object();
  for (const auto& [kind, n] : adsByKind) ads[kind] = n;
  j["ads_by_kind"] = ads;
  nlohmann::ordered_json adsHour = nlohmann::ordered_json::object();
  // The same kinds in the same sorted order as above, because both loops walk the same std::map.
  for (const auto& [kind, n] : adsByKind) adsHour[kind] = PerHour(static_cast<double>(n), seconds);
  j["ads_per_hour"] = adsHour;
  j["ads_failed"] = adsFailed;
  j["lucky_draws"] = luckyDraws;
  // The double braces make an object with one key, leaving room for other causes beside it.
  j["failures"] = {{"crowding", failuresByCrowding}};
  nlohmann::ordered_json tiersJson = nlohmann::ordered_json::object();
  // A tier that was not reached keeps its key with null as the value, so a reader can tell it from
  // a tier that does not exist. The target is the key: of two tiers with the same target, the
  // later one stays.
  for (const auto& t : tiers)
    tiersJson[t.target] = t.reachedAt ? nlohmann::ordered_json(Round(*t.reachedAt, 0.01)) : nlohmann::ordered_json();
  j["tier_reached_at_s"] = tiersJson;
  j["player_level"] = playerLevel;
  j["days_played"] = daysPlayed;
  j["skins_owned"] = skinsOwned;
  j["power_ups"] = powerUps;
  j["buttons_pressed"] = buttonsPressed;
  j["stuck_screens"] = stuckScreens;
  nlohmann::ordered_json screens = nlohmann::ordered_json::object();
  for (const auto& [name, n] : screensUsed) screens[name] = n;
  j["screens_used"] = screens;
  nlohmann::ordered_json sounds = nlohmann::ordered_json::object();
  for (const auto& [name, n] : soundsHeard) sounds[name] = n;
  j["sounds_heard"] = sounds;
  nlohmann::ordered_json samplesJson = nlohmann::ordered_json::array();
  // Each sample becomes a plain array of five numbers. Their order must match the column names
  // given below, since nothing else ties a number to its meaning.
  for (const auto& s : samples)
    samplesJson.push_back({Round(s.t, 0.01), Cents(s.cash), s.coins, s.level, s.playerLevel});
  j["samples"] = {{"columns", {"t", "cash", "coins", "level", "player_level"}}, {"rows", samplesJson}};
  return j.dump(2) + "\n";
}

std::string EconomyReport::SummaryTable() const {
  std::ostringstream out;
  const double hours = seconds / 3600.0;
  // Pads the label to 30 characters so the values line up: "player level" has 12 and gets 18
  // spaces. A label of 30 or more still gets one space, so it does not run into its value.
  auto row = [&](const std::string& what, const std::string& value) {
    out << "  " << what << std::string(what.size() < 30 ? 30 - what.size() : 1, ' ') << value << "\n";
  };
  out << "autoplay, seed " << seed << ", " << Fixed(seconds, 0) << " s of game time (" << Fixed(hours, 2) << " h)\n";
  // The time per level is left out when no level was passed, instead of showing a zero that would
  // read as very fast.
  row("levels passed", std::to_string(levelsPassed) +
                           (levelsPassed > 0 ? " (" + Fixed(seconds / levelsPassed, 1) + " s per level)" : ""));
  // 90 merges in 1800 s print as 3.00 per minute.
  row("merges per minute", Fixed(seconds > 0 ? merges * 60.0 / seconds : 0, 2) + " (" + std::to_string(merges) + " merges, " +
                               std::to_string(launches) + " launches)");
  row("highest number", std::to_string(highestNumber));
  row("coins earned per hour", Fixed(PerHour(static_cast<double>(coinsEarned), seconds), 1) + " (" +
                                   std::to_string(coinsEarned) + " in all)");
  row("cash earned per hour", Fixed(PerHour(cashEarned, seconds), 2) + " (" + Fixed(Cents(cashEarned), 2) + " in all)");
  std::string adText;
  // The separator goes in only when something is already there, so the list has no leading comma.
  // An empty result is shown as "none" below.
  for (const auto& [kind, n] : adsByKind)
    adText += (adText.empty() ? "" : ", ") + kind + " " + Fixed(PerHour(static_cast<double>(n), seconds), 1);
  row("advertisements per hour", adText.empty() ? "none" : adText);
  row("lucky draws", std::to_string(luckyDraws));
  row("failures by crowding", std::to_string(failuresByCrowding));
  // A reached tier shows its time in hours, 5400 s as 1.50 h; any other shows what it asks for.
  for (const auto& t : tiers)
    row("withdrawal tier " + t.target, t.reachedAt ? "reachable at " + Fixed(*t.reachedAt / 3600.0, 2) + " h"
                                                   : "not reached (balance " + Fixed(t.minBalance, 2) + ", " +
                                                         std::to_string(t.loginDays) + " days, level " +
                                                         std::to_string(t.level) + ")");
  row("player level", std::to_string(playerLevel) + " (" + std::to_string(daysPlayed) + " days played)");
  row("stuck screens", std::to_string(stuckScreens));
  return out.str();
}

std::string EconomyReport::ToSvg() const {
  // The margins leave a plot area of 720 by 340: 800 - 60 - 20 wide and 420 - 30 - 50 high. Time
  // labels and legend both sit in the bottom margin.
  const double w = 800, h = 420, left = 60, right = 20, top = 30, bottom = 50;
  const double pw = w - left - right, ph = h - top - bottom;
  // At least one second, so a run of no length does not divide by zero when samples are placed.
  const double tMax = std::max(1.0, seconds);
  // Starting at 1 keeps the scale from being zero. A series that stays below 1 is therefore drawn
  // against 1, and the legend says so.
  double cashMax = 1, coinMax = 1, levelMax = 1;
  for (const auto& s : samples) {
    cashMax = std::max(cashMax, s.cash);
    coinMax = std::max(coinMax, static_cast<double>(s.coins));
    levelMax = std::max(levelMax, static_cast<double>(s.level));
  }
  // `value` picks the field to draw, so one lambda serves the three series. Without samples the
  // polyline has no points and draws nothing.
  auto line = [&](const char* colour, auto value, double max) {
    std::string points;
    for (const auto& s : samples) {
      // SVG y grows downwards, hence the 1 - share: half the maximum lands at 30 + 340 * 0.5 =
      // 200, the maximum itself at the top edge, 30.
      const double x = left + pw * s.t / tMax, y = top + ph * (1.0 - value(s) / max);
      points += Fixed(x, 1) + "," + Fixed(y, 1) + " ";
    }
    return std::string("<polyline fill=\"none\" stroke-width=\"2\" stroke=\"") + colour + "\" points=\"" + points + "\"/>\n";
  };
  std::ostringstream out;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\"0 0 " << w << " "
      << h << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  out << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  out << "<text x=\"" << left << "\" y=\"18\" font-size=\"14\">Autoplay, seed " << seed << ": cash, coins and level over "
      << Fixed(seconds / 3600.0, 2) << " h (each line scaled to its own maximum)</text>\n";
  out << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << pw << "\" height=\"" << ph
      << "\" fill=\"none\" stroke=\"#999999\"/>\n";
  // Five labels for four quarters, both ends included: a run of 3600 s is marked 0, 15, 30, 45 and
  // 60 min.
  for (int i = 0; i <= 4; ++i) {
    const double x = left + pw * i / 4.0;
    out << "<text x=\"" << Fixed(x, 1) << "\" y=\"" << (top + ph + 16) << "\" text-anchor=\"middle\">"
        << Fixed(tMax * i / 4.0 / 60.0, 0) << " min</text>\n";
  }
  // Later lines are painted over earlier ones, so level lies on top. The colours are repeated in
  // the legend below and must be changed together.
  out << line("#2e7d32", [](const ReportSample& s) { return s.cash; }, cashMax);
  out << line("#f9a825", [](const ReportSample& s) { return static_cast<double>(s.coins); }, coinMax);
  out << line("#1565c0", [](const ReportSample& s) { return static_cast<double>(s.level); }, levelMax);
  const double ly = h - 12;
  out << "<text x=\"" << left << "\" y=\"" << ly << "\" fill=\"#2e7d32\">cash (max " << Fixed(cashMax, 2) << ")</text>\n";
  out << "<text x=\"" << left + 200 << "\" y=\"" << ly << "\" fill=\"#f9a825\">coins (max " << Fixed(coinMax, 0)
      << ")</text>\n";
  out << "<text x=\"" << left + 400 << "\" y=\"" << ly << "\" fill=\"#1565c0\">level (max " << Fixed(levelMax, 0)
      << ")</text>\n";
  out << "</svg>\n";
  return out.str();
}

}  // namespace autoplay
