// The screen tour, run as a player would run scripts/tour: every screen in every language is
// pictured, and each picture is checked here by its pixels; the tour's own checks of the UI tree
// (texts fit, buttons inside the screen and apart, touch targets, contrast) must all have passed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "runtime/render/ImageIO.h"

namespace {
namespace fs = std::filesystem;

const char* kClasses[] = {"MainQuaroPanel", "SettingQuaroPanel", "AppraiseQuaroPanel", "GuideQuaroPanel",
                          "PassLevelSuccessQuaroPanel", "PassLevelFailQuaroPanel", "ReplayQuaroPanel",
                          "MessageQuaroPanel", "LoadingPanel",
                          // the reward screens
                          "GoldGetQuaroPanel", "UserInfoQuaroPanel", "ChannelInfoQuaroPanel", "UserInfoSureQuaroPanel",
                          "GoldGetSuccessQuaroPanel", "LuckyDrawQuaroPanel", "GetQuaroPanel", "RewardQuaroPanel",
                          "MergeRewardQuaroPanel", "NewPeoplePopupQuaroPanel", "SkinPanel", "LuckyBoxQuaroPanel",
                          "DayCoinQuaroPanel"};
// A slice of the sixteen languages, one of each script and both right-to-left ones (scripts/tour
// alone draws all sixteen).
const char* kLanguages[] = {"en", "zh", "ko", "ar", "ur", "bn", "hi"};

bool RightToLeft(const std::string& language) { return language == "ar" || language == "ur"; }

runtime::ImageRgba Load(const fs::path& file) {
  runtime::ImageRgba image;
  std::vector<uint8_t> bytes;
  EXPECT_TRUE(runtime::ReadFileBytes(file.string(), bytes)) << file;
  EXPECT_TRUE(runtime::DecodeImage(bytes, image)) << file;
  return image;
}

// Share of the pixels inside [x0, x1) x [y0, y1) that differ clearly between two pictures.
double Changed(const runtime::ImageRgba& a, const runtime::ImageRgba& b, int x0, int y0, int x1, int y1) {
  long changed = 0, all = 0;
  for (int y = std::max(0, y0); y < std::min({a.height, b.height, y1}); ++y)
    for (int x = std::max(0, x0); x < std::min({a.width, b.width, x1}); ++x) {
      const uint8_t* p = &a.pixels[(static_cast<size_t>(y) * a.width + x) * 4];
      const uint8_t* q = &b.pixels[(static_cast<size_t>(y) * b.width + x) * 4];
      changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24;
      ++all;
    }
  return all ? static_cast<double>(changed) / static_cast<double>(all) : 0.0;
}

size_t Colours(const runtime::ImageRgba& a) {
  std::set<uint32_t> seen;
  for (size_t i = 0; i + 3 < a.pixels.size(); i += 4)
    seen.insert(a.pixels[i] << 16 | a.pixels[i + 1] << 8 | a.pixels[i + 2]);
  return seen.size();
}

TEST(ScreenTour, PicturesEveryScreenInEveryLanguageAndEveryCheckPasses) {
  const std::string source = QUARO_TEST_SOURCE_DIR;
  const std::string binary = QUARO_TEST_BINARY_DIR;
  const fs::path dir = fs::temp_directory_path() / ("quaro-tour-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  std::string only;
  for (const char* language : kLanguages) only += (only.empty() ? "" : ",") + std::string(language);
  const std::string command = "QUARO_TOUR_LANGUAGES=" + only + " QUARO_TOUR_NO_BUILD=1 QUARO_BUILD_DIR='" + binary + "' SDL_VIDEODRIVER=offscreen '" +
                              source + "/scripts/tour' '" + dir.string() + "' > '" + dir.string() + ".log' 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream logFile(dir.string() + ".log");
  const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
  ASSERT_EQ(status, 0) << log;

  std::ifstream in(dir / "tour.json");
  ASSERT_TRUE(in) << log;
  const nlohmann::json tour = nlohmann::json::parse(in);
  EXPECT_TRUE(tour["passed"].get<bool>());
  EXPECT_TRUE(tour["problems"].empty()) << tour["problems"].dump();

  std::map<std::string, nlohmann::json> byFile;
  for (const auto& e : tour["pictures"]) byFile[e["file"].get<std::string>()] = e;
  for (const char* language : kLanguages) {
    const runtime::ImageRgba board = Load(dir / (std::string("Board.") + language + ".png"));
    const runtime::ImageRgba hud = Load(dir / (std::string("MainQuaroPanel.") + language + ".png"));
    for (const char* cls : kClasses) {
      const std::string file = std::string(cls) + "." + language + ".png";
      SCOPED_TRACE(file);
      ASSERT_EQ(byFile.count(file), 1u);
      const nlohmann::json& e = byFile[file];
      const bool rtl = RightToLeft(language);
      EXPECT_EQ(e["language"], language);
      EXPECT_EQ(e["direction"], rtl ? "rtl" : "ltr");
      const runtime::ImageRgba picture = Load(dir / file);
      ASSERT_EQ(picture.width, 540);
      ASSERT_EQ(picture.height, 960);
      EXPECT_GT(Colours(picture), 64u);  // not blank

      // The screen is drawn: its card (or the whole screen) differs from what lies under it.
      const auto& r = e["panelRect"];
      const int x0 = r[0].get<int>(), y0 = r[1].get<int>(), x1 = r[2].get<int>(), y1 = r[3].get<int>();
      EXPECT_GT(x1 - x0, 200);
      EXPECT_GT(y1 - y0, 200);
      const std::string c = cls;
      if (c == "MainQuaroPanel") {
        EXPECT_GT(Changed(picture, board, 0, 0, 540, 220), 0.3);   // the top bar
        // The power-ups, left of the street, or right of it for a right-to-left reader.
        if (rtl) EXPECT_GT(Changed(picture, board, 450, 315, 535, 495), 0.3);
        else EXPECT_GT(Changed(picture, board, 5, 315, 90, 495), 0.3);
        EXPECT_LT(Changed(picture, board, 120, 800, 420, 960), 0.05);  // the hero's row left to the street
      } else if (c == "LoadingPanel" || c == "GoldGetQuaroPanel") {
        EXPECT_GT(Changed(picture, hud, 0, 0, 540, 960), 0.8);  // a whole screen of its own
      } else if (c == "RewardQuaroPanel") {
        // The gain show floats over the street without dimming it.
        EXPECT_GT(Changed(picture, hud, x0, y0, x1, y1), 0.2);
        EXPECT_LT(Changed(picture, hud, 0, y1 + 10, 540, 800), 0.05);
      } else if (c == "GuideQuaroPanel") {
        // The guide dims nothing: below its card the street is as the HUD shows it.
        EXPECT_GT(Changed(picture, hud, x0, y0, x1, y1), 0.6);
        EXPECT_LT(Changed(picture, hud, 0, y1 + 10, 540, 800), 0.05);
      } else {
        EXPECT_GT(Changed(picture, hud, x0, y0, x1, y1), 0.6);
        // Around the card the HUD is dimmed, not hidden.
        EXPECT_GT(Changed(picture, hud, 0, 0, 540, std::max(1, y0 - 5)), 0.1);
      }

      // The tour's checks of the UI tree.
      const nlohmann::json& checks = e["checks"];
      for (const char* check : {"textsFit", "buttonsInside", "buttonsApart", "touchTargets", "contrast", "glyphs",
                                "placeholders", "translated", "missingSprites", "direction"})
        EXPECT_TRUE(checks[check]["passed"].get<bool>()) << check << ": " << checks[check]["problems"].dump();
      if (c != "LoadingPanel" && c != "RewardQuaroPanel") EXPECT_GT(checks["buttons"].get<int>(), 0);
      EXPECT_FALSE(checks["texts"].empty());
    }
  }
  fs::remove_all(dir);
  fs::remove(dir.string() + ".log");
}

}  // namespace
