/*
 * Builds the settings in layers: built-in defaults first, then what the options and the system
 * say, and last the settings file, so a code given in the file wins. Each entry of the file is
 * checked by itself, so a bad value costs only that value and the good ones around it still apply.
 * Problems go to the log and startup carries on, since FromOptions does not look at ReadFile's
 * result.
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
#include "runtime/services/CountryCodes.h"

namespace sdk {
namespace {
constexpr std::size_t kMaxCode = 64;

// The range 0x21 to 0x7e leaves out control bytes, the space (0x20) and every byte of a non-ASCII
// character, so the limit in bytes is also one in characters.
bool IsCode(const std::string& s) {
  if (s.empty() || s.size() > kMaxCode) return false;
  for (char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x21 || u > 0x7e) return false;
  }
  return true;
}

}  // namespace

DesktopSdkSettings::DesktopSdkSettings() : versionCode(QUARO_VERSION) {}

DesktopSdkSettings DesktopSdkSettings::FromOptions(const runtime::AppOptions& options, const std::string& dataDir) {
  DesktopSdkSettings s;
  // --country takes two or three letters ("BR", "BRA"); the native part answers two.
  const std::string country = runtime::CountryCodes::ToAlpha2(
                                  options.country.empty() ? runtime::CountryCodes::System() : options.country)
                                  .value_or("US");
  s.country = country;
  s.area = country;
  s.idFolder = dataDir;
  // A negative adSeconds counts as not given: 5 gives 5 even with fast, -1 with fast gives 0, and
  // -1 alone gives 3.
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
  if (!in) {
    runtime::Log::Error("desktop SDK: cannot read " + path + "; the default codes stay");
    return false;
  }
  // With exceptions off, broken or empty text gives a discarded value, which is not an object and
  // so ends in the error below.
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
      // An unknown key leaves the result true, unlike a bad value.
      runtime::Log::Warning("desktop SDK: " + path + ": unknown setting " + key + " (ignored)");
    }
  }
  return clean;
}

}  // namespace sdk
