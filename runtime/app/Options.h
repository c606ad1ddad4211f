#pragma once
// The game's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace runtime {

struct AppOptions {
  bool headless = false;   // null back ends, no window
  bool fast = false;       // virtual clock: frames as fast as the CPU allows
  bool dev = false;        // development log on
  bool autoplay = false;   // a built-in player drags and launches cars
  bool help = false;
  double seconds = -1;     // stop (and save) after this much game time; < 0: run until quit
  std::optional<uint64_t> seed;
  std::string server;      // game server base URL
  std::string country;     // what the desktop SDK answers for the country
  std::string dataDir;     // store and logs
  std::string contentDir;  // authored content (default: the one the build knows)
  std::string screenshot;  // write a PNG of the frame at `screenshotAt` game seconds
  double screenshotAt = -1;
  std::string frameStats;  // write frame timings of the board as JSON to this file at the end
  std::string ads = "ok";  // "ok" or "fail": how the desktop SDK's advertisements end
  double adSeconds = -1;   // how long an advertisement shows (< 0: the SDK's default)
  std::string report;      // --autoplay: the economy report (JSON) written at the end
  std::string reportSvg;   // --autoplay: cash, coins and level over time as an SVG chart
  double dayMinutes = 30;  // --autoplay --fast: minutes of play per calendar day
  std::string adRevenue;   // --autoplay: "REWARDED,INTERSTITIAL", each advertisement's estimated revenue
  int drawEvery = 1;       // windowed --fast: draw one frame in this many
  int untilLevel = 0;      // > 0: end the run once the player's game level reaches this
  int width = 540;
  int height = 960;
  int fps = 60;
};

// Parses argv; none with the reason in *error for an unknown option or a bad value.
std::optional<AppOptions> ParseOptions(int argc, const char* const* argv, std::string* error);
std::string OptionsHelp(const std::string& program);

}  // namespace runtime
