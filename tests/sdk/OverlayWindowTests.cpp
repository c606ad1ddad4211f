// The advertisement overlay in a real window (SDL's offscreen driver): it covers the game view
// and its label is drawn.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "game/platform/NativeClass.h"
#include "game/platform/NativeMessages.h"
#include "runtime/app/WindowHost.h"
#include "runtime/core/Clock.h"
#include "runtime/core/Core.h"
#include "runtime/render/ImageIO.h"
#include "runtime/ui/Canvas.h"
#include "sdk/DesktopSdk.h"
#include "tests/support/MissingPart.h"

namespace {
namespace fs = std::filesystem;

TEST(AdvertisementOverlay, CoversTheWindowWithItsLabel) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const fs::path shot = fs::temp_directory_path() / ("quaro-ad-overlay-" + std::to_string(::getpid()) + ".png");
  NativeMessages::Clear();
  {
    runtime::Scene scene;
    runtime::AppOptions o;
    o.fast = true;
    o.screenshot = shot.string();
    o.screenshotAt = 1.0;
    runtime::WindowHost host;
    std::string error;
    if (!host.Open(scene, o, &error)) {
      unsetenv("SDL_VIDEODRIVER");
      QUARO_MISSING_PART("no OpenGL context can be made here: " << error);
    }
    runtime::GameObject* ui = runtime::GameObject::Create("UIRoot");
    runtime::GameObject* top = runtime::GameObject::Create("TopCanvas");
    top->transform().SetParent(&ui->transform(), false);
    top->AddComponent<runtime::Canvas>().sortingOrder = 20;
    sdk::InstallDesktopSdk(sdk::DesktopSdkSettings{});
    ASSERT_TRUE(NativeClassRegistry::Find("com.norvik.pelmo.Sdk")->CallStatic("onPlayVideoZVM").ok);
    auto clock = runtime::MakeVirtualClock();
    host.Run(scene, *clock, runtime::LoopSettings{});
    sdk::UninstallDesktopSdk();
  }
  unsetenv("SDL_VIDEODRIVER");
  NativeMessages::Clear();
  std::vector<uint8_t> bytes;
  runtime::ImageRgba image;
  ASSERT_TRUE(runtime::ReadFileBytes(shot.string(), bytes));
  ASSERT_TRUE(runtime::DecodeImage(bytes, image));
  fs::remove(shot);
  ASSERT_EQ(image.width, 540);
  ASSERT_EQ(image.height, 960);
  auto at = [&](int x, int y) { return &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4]; };
  // The dark screen in a corner (the scene behind it would be black).
  const uint8_t* corner = at(20, 20);
  EXPECT_GT(corner[2], 8);
  EXPECT_LT(corner[2], 60);
  // The label: white strokes in the band around the middle of the view.
  const auto white = [&](int x, int y) { return at(x, y)[0] > 200 && at(x, y)[1] > 200 && at(x, y)[2] > 200; };
  int bright = 0;
  long brightX = 0;
  for (int y = 400; y < 470; ++y)
    for (int x = 60; x < 480; ++x)
      if (white(x, y)) {
        ++bright;
        brightX += x;
      }
  EXPECT_GT(bright, 500);
  // Centred across the view.
  if (bright > 0) EXPECT_NEAR(static_cast<double>(brightX) / bright, image.width / 2.0, 20);
  // Below it, the kind of advertisement, smaller; and nothing drawn far above or below the text.
  int kind = 0;
  for (int y = 495; y < 545; ++y)
    for (int x = 60; x < 480; ++x) kind += white(x, y);
  EXPECT_GT(kind, 150);
  EXPECT_LT(kind, bright);
  int stray = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) stray += (y < 360 || y > 660) && white(x, y);
  EXPECT_EQ(stray, 0) << "white drawn away from the overlay's text";
}
}  // namespace
