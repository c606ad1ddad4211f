/*
 * Turns the argument list into an AppOptions, or into one reason for refusing it, and supplies the
 * usage text. The arguments are read once from left to right: each is split at an inline '=',
 * matched against the option names, and its value is parsed and range-checked before the next is
 * looked at. The first bad argument ends the parse and the partly filled options are dropped, so a
 * caller gets a complete set or none. Rules that join several options are checked after the loop,
 * since options may come in any order.
 */
#include "runtime/app/Options.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace runtime {
namespace {
// Copies the view first because strtod needs a terminating NUL, which a string_view does not
// promise. The whole text must be used up: "1.5" passes, "1.5s" stops at the 's' and fails. The
// empty test is needed because strtod on "" also leaves end at a NUL. out is overwritten even on
// failure.
bool ParseDouble(std::string_view s, double& out) {
  char* end = nullptr;
  std::string str(s);
  out = std::strtod(str.c_str(), &end);
  return !str.empty() && end && *end == '\0';
}
// from_chars reports overflow as an error and takes neither leading spaces nor a '+'. Comparing
// ptr with the end refuses trailing text such as "12x".
bool ParseInt(std::string_view s, int& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// As ParseInt, but a minus sign is refused too, so "-1" fails instead of wrapping to a huge value.
bool ParseU64(std::string_view s, uint64_t& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
}  // namespace

std::optional<AppOptions> ParseOptions(int argc, const char* const* argv, std::string* error) {
  AppOptions o;
  // error may be null; it is written only on failure. The return type is spelled out so that each
  // check can return the result of fail directly.
  auto fail = [&](const std::string& why) -> std::optional<AppOptions> {
    if (error) *error = why;
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    std::string_view value;
    bool hasInline = false;
    if (a.rfind("--", 0) == 0) {
      size_t eq = a.find('=');
      if (eq != std::string_view::npos) {
        value = a.substr(eq + 1);
        a = a.substr(0, eq);
        hasInline = true;
      }
    }
    // Without an inline value this takes the following argument and moves i past it, whatever it
    // looks like: in "--server --fast" the URL is "--fast". Call it at most once per option.
    auto next = [&](std::string_view name) -> std::optional<std::string_view> {
      if (hasInline) return value;
      if (i + 1 >= argc) return std::nullopt;
      return std::string_view(argv[++i]);
    };
    // False only when there is no value at all. "--server=" yields an empty value and succeeds, so
    // the text options test v.empty() themselves; the number parsers refuse empty text.
    auto need = [&](std::string_view name, std::string_view& out) -> bool {
      auto v = next(name);
      if (!v) return false;
      out = *v;
      return true;
    };
    std::string_view v;
    // --help only sets its flag and parsing goes on, so a bad argument beside it still fails.
    if (a == "--headless") o.headless = true;
    else if (a == "--fast") o.fast = true;
    else if (a == "--dev") o.dev = true;
    else if (a == "--autoplay") o.autoplay = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--seconds") {
      // Negative values are refused because the default of -1 means no limit.
      if (!need(a, v) || !ParseDouble(v, o.seconds) || o.seconds < 0) return fail("--seconds needs a number of seconds");
    } else if (a == "--seed") {
      // Parsed into a local so that o.seed stays empty unless the option is given; a seed of 0 is
      // thus distinct from no seed.
      uint64_t s = 0;
      if (!need(a, v) || !ParseU64(v, s)) return fail("--seed needs a whole number");
      o.seed = s;
    } else if (a == "--server") {
      if (!need(a, v) || v.empty()) return fail("--server needs a URL");
      o.server = v;
    } else if (a == "--country") {
      if (!need(a, v) || v.size() != 2) return fail("--country needs a two-letter country code");
      o.country = v;
    } else if (a == "--data-dir") {
      if (!need(a, v) || v.empty()) return fail("--data-dir needs a folder");
      o.dataDir = v;
    } else if (a == "--content") {
      if (!need(a, v) || v.empty()) return fail("--content needs a folder");
      o.contentDir = v;
    } else if (a == "--frame-stats") {
      if (!need(a, v) || v.empty()) return fail("--frame-stats needs a file name");
      o.frameStats = v;
    } else if (a == "--screenshot") {
      if (!need(a, v) || v.empty()) return fail("--screenshot needs a file name");
      o.screenshot = v;
    } else if (a == "--at") {
      if (!need(a, v) || !ParseDouble(v, o.screenshotAt) || o.screenshotAt < 0) return fail("--at needs a number of seconds");
    } else if (a == "--ads") {
      if (!need(a, v) || (v != "ok" && v != "fail")) return fail("--ads takes ok or fail");
      o.ads = v;
    } else if (a == "--ad-seconds") {
      if (!need(a, v) || !ParseDouble(v, o.adSeconds) || o.adSeconds < 0) return fail("--ad-seconds needs a number of seconds");
    } else if (a == "--report") {
      if (!need(a, v) || v.empty()) return fail("--report needs a file name");
      o.report = v;
    } else if (a == "--report-svg") {
      if (!need(a, v) || v.empty()) return fail("--report-svg needs a file name");
      o.reportSvg = v;
    } else if (a == "--ad-revenue") {
      // Kept as text; the two numbers are not parsed here.
      if (!need(a, v) || v.empty()) return fail("--ad-revenue needs REWARDED,INTERSTITIAL");
      o.adRevenue = v;
    } else if (a == "--day-minutes") {
      if (!need(a, v) || !ParseDouble(v, o.dayMinutes) || o.dayMinutes < 1 || o.dayMinutes > 14 * 60)
        return fail("--day-minutes needs a number of minutes from 1 to 840");
    } else if (a == "--draw-every") {
      if (!need(a, v) || !ParseInt(v, o.drawEvery) || o.drawEvery < 1 || o.drawEvery > 1000)
        return fail("--draw-every needs a number of frames from 1 to 1000");
    } else if (a == "--until-level") {
      // The lower bound keeps 0 free as the default that means no target level.
      if (!need(a, v) || !ParseInt(v, o.untilLevel) || o.untilLevel < 2 || o.untilLevel > 100000)
        return fail("--until-level needs a game level from 2 up");
    } else if (a == "--size") {
      // WIDTHxHEIGHT
      if (!need(a, v)) return fail("--size needs WIDTHxHEIGHT");
      // "540x960" splits at index 3 into 540 and 960. A missing side or a second 'x' leaves text
      // that ParseInt refuses.
      size_t x = v.find('x');
      if (x == std::string_view::npos || !ParseInt(v.substr(0, x), o.width) ||
          !ParseInt(v.substr(x + 1), o.height) || o.width < 64 || o.height < 64)
        return fail("--size needs WIDTHxHEIGHT (at least 64x64)");
    } else if (a == "--fps") {
      if (!need(a, v) || !ParseInt(v, o.fps) || o.fps < 1 || o.fps > 1000) return fail("--fps needs 1..1000");
    } else {
      // Quotes argv[i] rather than a, so the message shows the argument as typed, with any
      // "=value". No value was taken on this path, so i still points at it.
      return fail("unknown option: " + std::string(argv[i]) + " (see --help)");
    }
  }
  // An explicit --draw-every 1 equals the default and passes in any mode; 2 or more needs --fast
  // and a window.
  if (o.drawEvery > 1 && (!o.fast || o.headless)) return fail("--draw-every is for a windowed --fast run");
  if (!o.autoplay && (!o.report.empty() || !o.reportSvg.empty() || !o.adRevenue.empty()))
    return fail("--report, --report-svg and --ad-revenue describe an --autoplay run");
  return o;
}

// The defaults named in the text are written by hand, so a changed default in AppOptions, such as
// the 540x960 size, must be changed here too.
std::string OptionsHelp(const std::string& program) {
  return "usage: " + program + R"( [options]

Quaro: launch numbered cars down the street; equal cars that touch merge.

  --headless          run without a window (null drawing and audio back ends)
  --fast              virtual clock: step frames as fast as the CPU allows (waits for the server)
  --seconds N         stop after N seconds of game time, saving as a quit does
  --seed S            fix every random draw
  --dev               development mode: write the development log
  --autoplay          a built-in player plays (drags, launches, presses the screens' buttons)
  --report FILE       with --autoplay: write the economy report (JSON) and print its summary
  --report-svg FILE   with --autoplay: draw cash, coins and level over time, or over the days
                      of play when the run lasts several (SVG)
  --ad-revenue R,I    with --autoplay: estimated revenue of one rewarded and one interstitial
                      advertisement (for example 0.0200,0.0080): the report's ad revenue and
                      payout ratio per day
  --day-minutes N     with --autoplay --fast: minutes of play per calendar day (default 30); the
                      game's clock follows game time from a fixed first morning
  --draw-every N      with --fast and a window: draw one frame in N, so the game plays about N
                      times faster than it can draw (default 1: every frame)
  --until-level N     end the run (saving as a quit does) once the game level reaches N, on the
                      first frame after with no screen over the board (at most 60 s later); with
                      --screenshot and no --at, the picture is that last frame
  --server URL        game server base URL (default: the local server scripts/play starts)
  --country CC        the country the desktop SDK reports (default: the system's, else US)
  --data-dir DIR      folder for the player store and logs (default: ~/.local/share/quaro)
  --content DIR       content folder (default: the one the build knows)
  --screenshot FILE   write a PNG of the frame at --at SECONDS of game time
  --at SECONDS        when to take the screenshot
  --frame-stats FILE  write the time to the first board frame and the frame times as JSON
  --ads ok|fail       how the desktop SDK's advertisements end (default ok)
  --ad-seconds N      how long an advertisement shows (default 3; 0 in --fast runs)
  --size WxH          window size (default 540x960)
  --fps N             frame rate when the game asks for none (default 60)
  --help              this text
)";
}

}  // namespace runtime
