/*
 * Turns the figures gathered during a run into JSON, a plain text table and an SVG picture,
 * without changing them. The day rows hold money as whole numbers, cents for cash and
 * ten-thousandths for advertisement revenue, so sums over many days stay exact and become
 * fractions only when written. Revenue is not stored: it is worked out from a day's advertisement
 * counts and the parsed estimate, by the same method for the JSON and the day chart, so the two
 * agree. With two or more day rows the picture shows days, otherwise the samples over time.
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
  // 1.0 / 0.01 need not be exactly 100 in floating point, so the inverse is rounded first. The
  // unit must therefore be one over a whole number; a unit above 2 would make the inverse 0.
  const double inverse = std::round(1.0 / unit);
  return std::round(v * inverse) / inverse;
}
// A run of no length gives 0 instead of a division by zero. 5 events in 1200 seconds give 15 an
// hour.
double PerHour(double count, double seconds) { return seconds > 0 ? Round(count * 3600.0 / seconds, 0.01) : 0.0; }

// The precision is passed through the asterisk. Text beyond 63 characters is cut short by
// snprintf, not written past the buffer.
std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}
}  // namespace

// The result stays in whole currency units: 3.14159 becomes 3.14, not 314.
double Cents(double value) { return Round(value, 0.01); }

// Reads a plain decimal into ten-thousandths digit by digit, with no floating point on the way:
// "0.0125" gives 125. Signs, spaces and exponents are refused, as is an empty text.
std::optional<int64_t> ParseRevenue(std::string_view text) {
  int64_t whole = 0, fraction = 0;
  int decimals = -1;  // none seen yet
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    if (c == '.') {
      if (decimals >= 0) return std::nullopt;
      // From here digits count as decimals. Zero means that the point has been read but no digit
      // after it, which the check below the loop relies on.
      decimals = 0;
    } else if (c >= '0' && c <= '9') {
      if (decimals < 0) {
        // Checked before multiplying, so the whole part ends at 1000000009 at most, and its
        // product with 10000 still fits easily in 64 bits.
        if (whole > 100000000) return std::nullopt;
        whole = whole * 10 + (c - '0');
      } else {
        // A fifth decimal refuses the text instead of being rounded away.
        if (++decimals > 4) return std::nullopt;
        fraction = fraction * 10 + (c - '0');
      }
    } else {
      return std::nullopt;
    }
  }
  if (decimals == 0 || text.front() == '.') return std::nullopt;  // "1." and ".5" are not written
  // Pads the fraction to four places: "12.5" has fraction 5 and one decimal, three rounds make it
  // 5000, and the result is 125000. Without a point the fraction is 0 and stays so.
  for (int d = std::max(decimals, 0); d < 4; ++d) fraction *= 10;
  return whole * 10000 + fraction;
}

// Expects the rewarded figure first, then the interstitial one: "0.02,0.01" gives 200 and 100.
// Only the first comma splits, so a second one falls into the right-hand part and makes
// ParseRevenue refuse it. One bad half refuses both.
std::optional<AdRevenueEstimate> ParseAdRevenue(std::string_view text) {
  const auto comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const auto rewarded = ParseRevenue(text.substr(0, comma));
  const auto interstitial = ParseRevenue(text.substr(comma + 1));
  if (!rewarded || !interstitial) return std::nullopt;
  return AdRevenueEstimate{*rewarded, *interstitial};
}

// The result is in ten-thousandths: 10 rewarded at 200 and 5 interstitial at 100 make 2500, which
// is 0.25. Other kinds of advertisement add nothing here, though they are still listed in the
// counts.
int64_t EconomyReport::RevenueOf(const DayRow& row) const {
  auto count = [&](const char* kind) {
    // The row is const, so a missing kind is looked up with find and read as zero.
    auto it = row.adsByKind.find(kind);
    return it == row.adsByKind.end() ? int64_t{0} : it->second;
  };
  return count("rewarded") * adRevenue.rewarded + count("interstitial") * adRevenue.interstitial;
}

namespace {
double FromCents(int64_t cents) { return static_cast<double>(cents) / 100.0; }
double FromTenThousandths(int64_t v) { return static_cast<double>(v) / 10000.0; }
// Withdrawn (cents) over revenue (ten-thousandths); none while nothing was earned.
nlohmann::ordered_json Ratio(int64_t withdrawnCents, int64_t revenue) {
  // Becomes JSON null, which a reader can tell apart from a ratio of 0, where there was revenue
  // but no withdrawal.
  if (revenue <= 0) return nullptr;
  // One cent is 100 ten-thousandths, hence the factor: 50 cents over a revenue of 10000 is 5000 /
  // 10000 = 0.5.
  return Round(static_cast<double>(withdrawnCents) * 100.0 / static_cast<double>(revenue), 0.0001);
}
}  // namespace

// The ordered JSON type writes keys in the order they are assigned, so moving a line here moves
// the key in the output.
std::string EconomyReport::ToJson() const {
  nlohmann::ordered_json j;
  j["seed"] = seed;
  j["seconds"] = Round(seconds, 0.001);
  j["levels_passed"] = levelsPassed;
  // Started as an explicit array so that a run with no level passed writes [] and not null. The
  // objects below are started explicitly for the same reason.
  nlohmann::ordered_json times = nlohmann::ordered_json::array();
  for (double t : levelPassedAt) times.push_back(Round(t, 0.01));
  j["level_passed_at_s"] = times;
  // The whole run is divided by the levels passed, including time spent on a level not finished:
  // 3600 seconds and 8 levels give 450.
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
  j["cash_per_hour"] = PerHour(cashEarned, seconds);
  nlohmann::ordered_json ads = nlohmann::ordered_json::object();
  for (const auto& [kind, n] : adsByKind) ads[kind] = n;
  j["ads_by_kind"] = ads;
  nlohmann::ordered_json adsHour = nlohmann::ordered_json::object();
  for (const auto& [kind, n] : adsByKind) adsHour[kind] = PerHour(static_cast<double>(n), seconds);
  j["ads_per_hour"] = adsHour;
  j["ads_failed"] = adsFailed;
  j["lucky_draws"] = luckyDraws;
  j["failures"] = {{"crowding", failuresByCrowding}};
  nlohmann::ordered_json tiersJson = nlohmann::ordered_json::object();
  // A tier that was not reached keeps its key with a null value. Targets serve as keys, so two
  // tiers with the same target would leave only the later one.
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
  nlohmann::ordered_json requestsJson = nlohmann::ordered_json::object();
  for (const auto& [path, t] : requests)
    requestsJson[path] = {{"made", t.made},
                          {"succeeded", t.succeeded},
                          {"refused", t.refused},
                          {"unanswered", t.unanswered},
                          {"unanswered_keys", t.unansweredKeys}};
  j["requests"] = requestsJson;
  nlohmann::ordered_json samplesJson = nlohmann::ordered_json::array();
  for (const auto& s : samples)
    samplesJson.push_back({Round(s.t, 0.01), Cents(s.cash), s.coins, s.level, s.playerLevel});
  // Rows are bare arrays, read by position. The column names must keep the order in which the
  // values are pushed above.
  j["samples"] = {{"columns", {"t", "cash", "coins", "level", "player_level"}}, {"rows", samplesJson}};
  j["max_player_level"] = maxPlayerLevel;
  j["unlocks_at_start"] = unlocksAtStart;
  j["ad_revenue_per_ad"] = {{"rewarded", FromTenThousandths(adRevenue.rewarded)},
                            {"interstitial", FromTenThousandths(adRevenue.interstitial)}};
  nlohmann::ordered_json dayRows = nlohmann::ordered_json::array();
  // Running sums over the days so far, in the units of the day rows. They must be updated before a
  // row's ratio is written.
  int64_t withdrawn = 0, revenue = 0, earned = 0;
  for (const DayRow& d : days) {
    const int64_t dayRevenue = RevenueOf(d);
    withdrawn += d.cashWithdrawnCents;
    revenue += dayRevenue;
    earned += d.cashEarnedCents;
    nlohmann::ordered_json row;
    row["day"] = d.day;
    row["player_level"] = d.playerLevel;
    row["unlocks"] = d.unlocks;
    row["skins_unlocked"] = d.skinsUnlocked;
    row["tiers_open"] = d.tiersOpen;
    row["coins_earned"] = d.coinsEarned;
    row["cash_earned"] = FromCents(d.cashEarnedCents);
    row["cash_withdrawn"] = FromCents(d.cashWithdrawnCents);
    // A balance at that day, not an amount added by it, so it is left out of the running sums.
    row["cash_owed"] = FromCents(d.cashOwedCents);
    row["tiers_paid"] = d.tiersPaid;
    nlohmann::ordered_json dayAds = nlohmann::ordered_json::object();
    for (const auto& [kind, n] : d.adsByKind) dayAds[kind] = n;
    row["ads_by_kind"] = dayAds;
    row["lucky_draws"] = d.luckyDraws;
    row["levels_passed"] = d.levelsPassed;
    row["levels_failed"] = d.levelsFailed;
    row["ad_revenue_estimate"] = FromTenThousandths(dayRevenue);
    // Covers the days up to this one, not this day alone. With 5000 of revenue on each of two days
    // and 100 cents withdrawn on the second, the second row shows 10000 / 10000 = 1.
    row["payout_ratio"] = Ratio(withdrawn, revenue);
    dayRows.push_back(std::move(row));
  }
  j["days"] = dayRows;
  // These come from the day rows alone, so they are zero without any, whatever the run-wide
  // figures above say. The amount owed is the last day's balance, since adding balances would
  // count the same money repeatedly.
  j["totals"] = {{"cash_earned", FromCents(earned)},
                 {"cash_withdrawn", FromCents(withdrawn)},
                 {"cash_owed", days.empty() ? 0.0 : FromCents(days.back().cashOwedCents)},
                 {"ad_revenue_estimate", FromTenThousandths(revenue)},
                 {"payout_ratio", Ratio(withdrawn, revenue)}};
  // Indents by two spaces. The library throws here if a string, such as a screen name, is not
  // valid UTF-8.
  return j.dump(2) + "\n";
}

std::string EconomyReport::SummaryTable() const {
  std::ostringstream out;
  const double hours = seconds / 3600.0;
  auto row = [&](const std::string& what, const std::string& value) {
    // Values line up at column 30 after the indent: "lucky draws" has 11 characters and gets 19
    // spaces. A label of 30 or more still gets one space, so a long tier name stays apart from its
    // value.
    out << "  " << what << std::string(what.size() < 30 ? 30 - what.size() : 1, ' ') << value << "\n";
  };
  out << "autoplay, seed " << seed << ", " << Fixed(seconds, 0) << " s of game time (" << Fixed(hours, 2) << " h)\n";
  row("levels passed", std::to_string(levelsPassed) +
                           (levelsPassed > 0 ? " (" + Fixed(seconds / levelsPassed, 1) + " s per level)" : ""));
  row("merges per minute", Fixed(seconds > 0 ? merges * 60.0 / seconds : 0, 2) + " (" + std::to_string(merges) + " merges, " +
                               std::to_string(launches) + " launches)");
  row("highest number", std::to_string(highestNumber));
  row("coins earned per hour", Fixed(PerHour(static_cast<double>(coinsEarned), seconds), 1) + " (" +
                                   std::to_string(coinsEarned) + " in all)");
  row("cash earned per hour", Fixed(PerHour(cashEarned, seconds), 2) + " (" + Fixed(Cents(cashEarned), 2) + " in all)");
  std::string adText;
  for (const auto& [kind, n] : adsByKind)
    adText += (adText.empty() ? "" : ", ") + kind + " " + Fixed(PerHour(static_cast<double>(n), seconds), 1);
  row("advertisements per hour", adText.empty() ? "none" : adText);
  row("lucky draws", std::to_string(luckyDraws));
  row("failures by crowding", std::to_string(failuresByCrowding));
  // A reached tier shows the game time in hours; any other shows the figures held in the tier
  // itself, not the player's current ones.
  for (const auto& t : tiers)
    row("withdrawal tier " + t.target, t.reachedAt ? "reachable at " + Fixed(*t.reachedAt / 3600.0, 2) + " h"
                                                   : "not reached (balance " + Fixed(t.minBalance, 2) + ", " +
                                                         std::to_string(t.loginDays) + " days, level " +
                                                         std::to_string(t.level) + ")");
  row("player level", std::to_string(playerLevel) + " (" + std::to_string(daysPlayed) + " days played)");
  row("stuck screens", std::to_string(stuckScreens));
  return out.str();
}

namespace {
// One polyline through (x, y) points already in picture coordinates.
std::string Polyline(const char* colour, const std::vector<std::pair<double, double>>& points, bool dashed = false) {
  // Points are separated by spaces, and one decimal is enough at pixel scale. An empty list gives
  // an element that draws nothing.
  std::string text;
  for (const auto& [x, y] : points) text += Fixed(x, 1) + "," + Fixed(y, 1) + " ";
  return std::string("<polyline fill=\"none\" stroke-width=\"2\" stroke=\"") + colour + "\"" +
         (dashed ? " stroke-dasharray=\"6 4\"" : "") + " points=\"" + text + "\"/>\n";
}
}  // namespace

// Day by day: the player's progress above (level and unlocks), the operator's money below
// (withdrawn and estimated revenue summed, the balance owed) with the payout ratio against 0.5.
std::string EconomyReport::DaysSvg() const {
  const double w = 800, left = 60, right = 60, pw = w - left - right;
  // Each panel starts where the previous one ends plus room for its labels: the lower one at 40 +
  // 170 + 50 = 260, and the picture is 550 high.
  const double top1 = 40, ph1 = 170, top2 = top1 + ph1 + 50, ph2 = 220, h = top2 + ph2 + 70;
  const double n = static_cast<double>(days.size());
  // Spaces the rows evenly by index, not by day number: three rows fall at 60, 400 and 740. A
  // single row sits at the left edge, as n - 1 would be zero.
  auto x = [&](size_t i) { return left + (n > 1 ? pw * static_cast<double>(i) / (n - 1) : 0.0); };
  // The maxima start above zero because they are divisors below, and a run may have no levels,
  // unlocks or money.
  double levelMax = 1, unlockMax = 1, moneyMax = 0.01;
  int64_t withdrawn = 0, revenue = 0;
  std::vector<std::pair<double, double>> level, unlock, paidLine, revenueLine, owed, ratio;
  std::vector<double> paidSum, revenueSum;
  // The first pass must finish before any point is placed, since the scale depends on the largest
  // value of all days. The two sum lists stay parallel to the days.
  for (const DayRow& d : days) {
    withdrawn += d.cashWithdrawnCents;
    revenue += RevenueOf(d);
    paidSum.push_back(FromCents(withdrawn));
    revenueSum.push_back(FromTenThousandths(revenue));
    levelMax = std::max(levelMax, static_cast<double>(d.playerLevel));
    unlockMax = std::max(unlockMax, static_cast<double>(d.unlocks));
    moneyMax = std::max({moneyMax, paidSum.back(), revenueSum.back(), FromCents(d.cashOwedCents)});
  }
  for (size_t i = 0; i < days.size(); ++i) {
    const DayRow& d = days[i];
    // SVG's y grows downwards, so the share is taken from 1: level 5 of 10 lands at 40 + 170 * 0.5
    // = 125, and the maximum touches the top edge.
    level.emplace_back(x(i), top1 + ph1 * (1.0 - d.playerLevel / levelMax));
    unlock.emplace_back(x(i), top1 + ph1 * (1.0 - d.unlocks / unlockMax));
    // The three money lines share one scale, so their heights can be compared with each other.
    paidLine.emplace_back(x(i), top2 + ph2 * (1.0 - paidSum[i] / moneyMax));
    revenueLine.emplace_back(x(i), top2 + ph2 * (1.0 - revenueSum[i] / moneyMax));
    owed.emplace_back(x(i), top2 + ph2 * (1.0 - FromCents(d.cashOwedCents) / moneyMax));
    // The ratio has its own fixed scale from 0 to 1: 3 withdrawn over 4 earned gives 0.75 and
    // lands at 260 + 220 * 0.25 = 315. Higher ratios are held at the top edge, and days before the
    // first revenue get no point.
    if (revenueSum[i] > 0) ratio.emplace_back(x(i), top2 + ph2 * (1.0 - std::min(1.0, paidSum[i] / revenueSum[i])));
  }
  std::ostringstream out;
  out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\"0 0 " << w << " "
      << h << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  out << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  // The minutes are an average over the day rows: 6000 seconds over 4 days read as 25.
  out << "<text x=\"" << left << "\" y=\"20\" font-size=\"14\">Autoplay, seed " << seed << ": " << days.size()
      << " days of " << Fixed(seconds / 60.0 / std::max(1.0, n), 0) << " minutes</text>\n";
  for (double top : {top1, top2}) {
    // Exact comparison of doubles works here because the loop variable is a copy of one of these
    // two constants.
    const double ph = top == top1 ? ph1 : ph2;
    out << "<rect x=\"" << left << "\" y=\"" << top << "\" width=\"" << pw << "\" height=\"" << ph
        << "\" fill=\"none\" stroke=\"#999999\"/>\n";
    // Labels only day 1 and multiples of five, so twelve days show 1, 5 and 10 and the texts do
    // not run together.
    for (size_t i = 0; i < days.size(); ++i)
      if (days[i].day == 1 || days[i].day % 5 == 0)
        out << "<text x=\"" << Fixed(x(i), 1) << "\" y=\"" << (top + ph + 16) << "\" text-anchor=\"middle\">day "
            << days[i].day << "</text>\n";
  }
  out << Polyline("#1565c0", level) << Polyline("#8e24aa", unlock);
  out << "<text x=\"" << left << "\" y=\"" << (top1 - 6) << "\" fill=\"#1565c0\">player level (max "
      << Fixed(levelMax, 0) << "; the table ends at " << maxPlayerLevel << ")</text>\n";
  out << "<text x=\"" << left + 330 << "\" y=\"" << (top1 - 6) << "\" fill=\"#8e24aa\">unlocks (max "
      << Fixed(unlockMax, 0) << ")</text>\n";
  // Halfway up the lower panel, at 370, which is 0.5 only on the ratio's scale. The money lines
  // are not read against it.
  const double half = top2 + ph2 * 0.5;
  out << "<line x1=\"" << left << "\" y1=\"" << half << "\" x2=\"" << left + pw << "\" y2=\"" << half
      << "\" stroke=\"#bbbbbb\" stroke-dasharray=\"2 3\"/>\n";
  // Later lines cover earlier ones, so the dashed ratio is drawn last and stays visible where they
  // cross.
  out << Polyline("#2e7d32", revenueLine) << Polyline("#c62828", paidLine) << Polyline("#f9a825", owed)
      << Polyline("#000000", ratio, true);
  out << "<text x=\"" << left + pw + 6 << "\" y=\"" << half + 4 << "\">0.5</text>\n";
  const double ly = top2 + ph2 + 40;
  // Calling back() on an empty list is undefined, hence the test here and for the withdrawn sum
  // below.
  out << "<text x=\"" << left << "\" y=\"" << ly << "\" fill=\"#2e7d32\">ad revenue estimate, summed ("
      << Fixed(revenueSum.empty() ? 0 : revenueSum.back(), 2) << ")</text>\n";
  out << "<text x=\"" << left + 280 << "\" y=\"" << ly << "\" fill=\"#c62828\">cash withdrawn, summed ("
      << Fixed(paidSum.empty() ? 0 : paidSum.back(), 2) << ")</text>\n";
  out << "<text x=\"" << left << "\" y=\"" << ly + 18 << "\" fill=\"#f9a825\">cash owed (balance; scale "
      << Fixed(moneyMax, 2) << ")</text>\n";
  out << "<text x=\"" << left + 280 << "\" y=\"" << ly + 18
      << "\">- - payout ratio (withdrawn / revenue, 0 to 1; dotted line 0.5)</text>\n";
  out << "</svg>\n";
  return out.str();
}

std::string EconomyReport::ToSvg() const {
  // A line needs two points, so a run with one day row or none is drawn from its samples instead.
  if (days.size() >= 2) return DaysSvg();
  const double w = 800, h = 420, left = 60, right = 20, top = 30, bottom = 50;
  const double pw = w - left - right, ph = h - top - bottom;
  // At least one second, so that placing samples and time labels does not divide by zero. The
  // maxima below start at 1 for the same reason.
  const double tMax = std::max(1.0, seconds);
  double cashMax = 1, coinMax = 1, levelMax = 1;
  for (const auto& s : samples) {
    cashMax = std::max(cashMax, s.cash);
    coinMax = std::max(coinMax, static_cast<double>(s.coins));
    levelMax = std::max(levelMax, static_cast<double>(s.level));
  }
  // The caller passes which field to read and that field's own maximum, so heights of different
  // lines are not comparable; the legend gives each maximum.
  auto line = [&](const char* colour, auto value, double max) {
    std::string points;
    for (const auto& s : samples) {
      // The plot is 720 by 340: a sample halfway through the run at half the maximum lands at x
      // 420, y 200.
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
  // Five labels at the quarters of the run: 3600 seconds give 0, 15, 30, 45 and 60. They are
  // rounded to whole minutes, so a very short run can repeat a number.
  for (int i = 0; i <= 4; ++i) {
    const double x = left + pw * i / 4.0;
    out << "<text x=\"" << Fixed(x, 1) << "\" y=\"" << (top + ph + 16) << "\" text-anchor=\"middle\">"
        << Fixed(tMax * i / 4.0 / 60.0, 0) << " min</text>\n";
  }
  out << line("#2e7d32", [](const ReportSample& s) { return s.cash; }, cashMax);
  out << line("#f9a825", [](const ReportSample& s) { return static_cast<double>(s.coins); }, coinMax);
  out << line("#1565c0", [](const ReportSample& s) { return static_cast<double>(s.level); }, levelMax);
  // The legend sits at 408, below the time labels at 386.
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
