#pragma once
// What the desktop SDK answers, from the command line, the system and the data folder.
//
// The data folder may hold "desktop-sdk.json" with any of
//   {"groupCode": "...", "markerCode": "...", "versionCode": "...", "isSSReview": false}
// Codes are printable ASCII of at most 64 characters (they travel in request headers); a value
// that is not is reported in one line and the default stays.
#include <string>
#include <string_view>

namespace runtime {
struct AppOptions;
}

namespace sdk {

struct DesktopSdkSettings {
  static constexpr const char* kSettingsFileName = "desktop-sdk.json";
  static constexpr double kDefaultAdSeconds = 3.0;

  // The country answered for "getMaxCountryZVM" (two letters, upper case) and the region text.
  std::string country = "US";
  std::string area = "US";
  // The folder that keeps the device id (the data folder); empty: the id lives for this run only.
  std::string idFolder;
  std::string groupCode = "desktop";
  std::string markerCode = "quaro-desktop";
  std::string versionCode;  // the build's version unless set
  bool isSSReview = false;
  // How long an advertisement shows, in game seconds (0: the outcome comes on the next frame).
  double adSeconds = kDefaultAdSeconds;
  // Advertisements end with "zvm_video_error_pelmo" instead of completing.
  bool adsFail = false;
  // The canvas the advertisement overlay goes on.
  std::string topCanvasPath = "UIRoot/TopCanvas";

  DesktopSdkSettings();
  // From the game's command line (--country, --ads, --ad-seconds, --fast), the system locale and
  // the settings file in `dataDir`.
  static DesktopSdkSettings FromOptions(const runtime::AppOptions& options, const std::string& dataDir);
  // Reads the settings file; true when it was absent or read without complaint.
  bool ReadFile(const std::string& path);
};

}  // namespace sdk
