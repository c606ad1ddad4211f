/*
 * Builds the desktop SDK's answers in layers, each laid over the one before: the member defaults,
 * then the command line and the system locale, and last the settings file in the data folder. The
 * file can change only the three codes and isSSReview; the country and the advertisement settings
 * come from the options. A bad value is logged and leaves what the earlier layer set, so loading
 * goes on with a usable answer.
 */
#include "sdk/DesktopSdkSettings.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "runtime/app/Options.h"
#include "runtime/core/Log.h"

namespace sdk {
namespace {
constexpr std::size_t kMaxCode = 64;

// The range 0x21 to 0x7e leaves out the space, control characters and the bytes of non-ASCII UTF-8
// text.
bool IsCode(const std::string& s) {
  if (s.empty() || s.size() > kMaxCode) return false;
  for (char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x21 || u > 0x7e) return false;
  }
  return true;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  // toupper is undefined for negative values other than EOF, which a signed char above 0x7f would
  // give, hence the cast.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}
}  // namespace

DesktopSdkSettings::DesktopSdkSettings() : versionCode(QUARO_VERSION) {}

std::string CountryFromLocale(std::string_view locale) {
  // language[_territory][.codeset][@modifier]; BCP 47 style "de-AT" is taken too.
  if (size_t cut = locale.find_first_of(".@"); cut != std::string_view::npos) locale = locale.substr(0, cut);
  size_t sep = locale.find_first_of("_-");
  if (sep == std::string_view::npos) return {};
  std::string_view region = locale.substr(sep + 1);
  // A second separator ends the region: "ca_ES_x" is first cut to "ES_x", then to "ES".
  if (size_t more = region.find_first_of("_-"); more != std::string_view::npos) region = region.substr(0, more);
  if (region.size() != 2 || !std::isalpha(static_cast<unsigned char>(region[0])) ||
      !std::isalpha(static_cast<unsigned char>(region[1])))
    return {};
  return Upper(region);
}

std::string SystemCountry() {
  // The first of these that is set decides, as it does for every other program.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // A set variable decides even when it names no country: LC_ALL=C gives "" although LANG may be
    // de_DE. An empty one counts as unset.
    if (value && *value) return CountryFromLocale(value);
  }
  return {};
}

DesktopSdkSettings DesktopSdkSettings::FromOptions(const runtime::AppOptions& options, const std::string& dataDir) {
  DesktopSdkSettings s;
  std::string country = options.country.empty() ? SystemCountry() : Upper(options.country);
  // Catches both free text from the command line, such as "deu", and the "" of a locale without a
  // country.
  if (country.size() != 2 || !std::isalpha(static_cast<unsigned char>(country[0])) ||
      !std::isalpha(static_cast<unsigned char>(country[1])))
    country = "US";
  s.country = country;
  s.area = country;
  s.idFolder = dataDir;
  // Zero or more seconds win even over the fast option; a negative value leaves the choice to it,
  // 0 or 3 seconds.
  s.adSeconds = options.adSeconds >= 0 ? options.adSeconds : (options.fast ? 0.0 : kDefaultAdSeconds);
  s.adsFail = options.ads == "fail";
  if (!dataDir.empty()) s.ReadFile((std::filesystem::path(dataDir) / kSettingsFileName).string());
  return s;
}

bool DesktopSdkSettings::ReadFile(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return true;
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  // A failed open shows here too. An empty file gets past this check and is turned down below as
  // not being JSON.
  if (!in) {
    runtime::Log::Error("desktop SDK: cannot read " + path + "; the default codes stay");
    return false;
  }
  // With exceptions off, a syntax error gives a discarded value, which is not an object, so both
  // cases share one message.
  const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  if (!j.is_object()) {
    runtime::Log::Error("desktop SDK: " + path + " is not a JSON object; the default codes stay");
    return false;
  }
  bool clean = true;
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    std::string* code = key == "groupCode"     ? &groupCode
                        : key == "markerCode"  ? &markerCode
                        : key == "versionCode" ? &versionCode
                                               : nullptr;
    if (code) {
      if (it->is_string() && IsCode(it->get<std::string>())) {
        *code = it->get<std::string>();
      } else {
        runtime::Log::Error("desktop SDK: " + path + ": " + key +
                            " must be printable text of 1 to 64 characters without spaces; the default stays");
        clean = false;
      }
    } else if (key == "isSSReview") {
      if (it->is_boolean()) {
        isSSReview = it->get<bool>();
      } else {
        runtime::Log::Error("desktop SDK: " + path + ": isSSReview must be true or false; the default stays");
        clean = false;
      }
    } else {
      // An unknown key only warns and does not make the result false.
      runtime::Log::Warning("desktop SDK: " + path + ": unknown setting " + key + " (ignored)");
    }
  }
  return clean;
}

}  // namespace sdk
