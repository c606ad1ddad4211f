#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "TestPng.h"
#include "runtime/app/WindowHost.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Clock.h"
#include "runtime/core/Core.h"
#include "runtime/input/Input.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Light.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/RenderComponents.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/Screen.h"
#include "runtime/render/TextEngine.h"
#include "runtime/render/TextMesh.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiComponents.h"
#include "runtime/ui/UiSystem.h"
#include "tests/support/MissingPart.h"

namespace {
using runtime::GameObject;

TEST(Hosts, HeadlessRunsUseTheNullBackEnds) {
  runtime::Scene scene;
  auto s = runtime::AddHeadlessSystems(scene);
  EXPECT_STREQ(s.input->BackendName(), "null");
  EXPECT_STREQ(s.render->BackendName(), "null");
  EXPECT_STREQ(s.audio->BackendName(), "null");
  EXPECT_STREQ(runtime::TextEngine::Current().Name(), "null");
  EXPECT_EQ(scene.GetSystem<runtime::RenderSystem>(), s.render);
  EXPECT_EQ(scene.GetSystem<runtime::UiSystem>(), s.ui);
  // Frames run and draw nothing; a screenshot asked of the null renderer fails with one line.
  s.render->RequestScreenshot("/nonexistent/never.png", 0);
  runtime::Log::Capture log;
  scene.Advance(0.1f);
  EXPECT_TRUE(s.render->screenshotDone());
  EXPECT_FALSE(s.render->screenshotOk());
  EXPECT_TRUE(log.Contains("the null renderer has no pixels"));
}

TEST(Hosts, DrawingOneFrameInSeveralStillDrawsTheFrameAScreenshotWaitsFor) {
  runtime::Scene scene;
  auto device = std::make_unique<runtime::NullRenderDevice>();
  runtime::NullRenderDevice* drawn = device.get();
  auto& render = scene.AddSystem<runtime::RenderSystem>(std::move(device));
  render.SetDrawEvery(4);
  for (int i = 0; i < 12; ++i) scene.RunFrame(0.1f);
  EXPECT_EQ(drawn->frames, 3);  // frames 4, 8 and 12
  // Due at frame 14 (1.4 s), between two drawn frames: that frame is drawn, and the count starts
  // again from it.
  render.RequestScreenshot("/nonexistent/never.png", 1.35);
  runtime::Log::Capture log;
  scene.RunFrame(0.1f);
  EXPECT_EQ(drawn->frames, 3);
  EXPECT_FALSE(render.screenshotDone());
  scene.RunFrame(0.1f);
  EXPECT_EQ(drawn->frames, 4);
  EXPECT_TRUE(render.screenshotDone());
  for (int i = 0; i < 4; ++i) scene.RunFrame(0.1f);
  EXPECT_EQ(drawn->frames, 5);
  // Every frame again.
  render.SetDrawEvery(0);
  for (int i = 0; i < 3; ++i) scene.RunFrame(0.1f);
  EXPECT_EQ(drawn->frames, 8);
}

TEST(Hosts, AWindowThatCannotOpenEndsWithCodeTwoAndSuggestsHeadless) {
  setenv("SDL_VIDEODRIVER", "no-such-video-driver", 1);
  runtime::Scene scene;
  runtime::AppOptions o;
  runtime::Log::Capture log;
  int code = runtime::RunWindowed(scene, o);
  unsetenv("SDL_VIDEODRIVER");
  EXPECT_EQ(code, 2);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("--headless"), std::string::npos);
}

struct Pixel {
  int r, g, b;
};
Pixel At(const runtime::ImageRgba& img, glm::vec2 screen) {
  // Screen points are from the bottom-left; image rows from the top.
  int x = std::clamp(static_cast<int>(screen.x), 0, img.width - 1);
  int y = std::clamp(img.height - 1 - static_cast<int>(screen.y), 0, img.height - 1);
  const uint8_t* p = &img.pixels[(static_cast<size_t>(y) * img.width + x) * 4];
  return {p[0], p[1], p[2]};
}

TEST(Window, ScreenshotShowsALitTexturedBoxALabelAndAButton) {
  testpng::ContentFolder content;
  content.Png("Texture/Cars/1", 8, 8, 40, 200, 60);
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  runtime::RegisterRenderComponents();
  runtime::RegisterUiComponents();
  runtime::Input::Reset();
  std::string shot = (content.dir() / "shot.png").string();
  {
    runtime::Scene scene;
    runtime::AppOptions o;
    o.fast = true;
    o.screenshot = shot;
    o.screenshotAt = 0.1;
    runtime::WindowHost host;
    std::string error;
    if (!host.Open(scene, o, &error)) {
      unsetenv("SDL_VIDEODRIVER");
      QUARO_MISSING_PART("no OpenGL context can be made here: " << error);
    }
    EXPECT_STREQ(host.systems().render->BackendName(), "opengl");
    EXPECT_STREQ(host.systems().input->BackendName(), "sdl");
    EXPECT_EQ(runtime::Screen::width(), 540);
    EXPECT_EQ(runtime::Screen::height(), 960);

    auto* camGo = GameObject::Create("GameCamera");
    auto& cam = camGo->AddComponent<runtime::Camera>();
    cam.backgroundColor = {0.1f, 0.1f, 0.3f, 1};
    camGo->transform().SetPosition({0, 1.2f, -4});
    camGo->transform().LookAt({0, 0, 0});
    auto* lightGo = GameObject::Create("Light");
    lightGo->AddComponent<runtime::Light>();
    lightGo->transform().SetEulerAngles({50, 30, 0});

    auto* box = GameObject::Create("car");
    auto& mr = box->AddComponent<runtime::MeshRenderer>();
    mr.material()->SetMainTexturePath("Texture/Cars/1");
    box->transform().SetEulerAngles({0, 30, 0});
    auto* label = GameObject::Create("Value");
    label->transform().SetParent(&box->transform(), false);
    label->transform().SetLocalPosition({0, 0.51f, 0});
    label->transform().SetLocalEulerAngles({90, 0, 0});
    auto& tm = label->AddComponent<runtime::TextMesh>();
    tm.text = "64";
    tm.characterSize = 0.6f;

    auto* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<runtime::Canvas>();
    auto* btnGo = GameObject::Create("Button");
    btnGo->transform().SetParent(&canvasGo->transform(), false);
    auto& btnRt = btnGo->AddComponent<runtime::RectTransform>();
    btnRt.SetSizeDelta({600, 200});
    btnRt.SetAnchoredPosition({0, -650});
    auto& img = btnGo->AddComponent<runtime::Image>();
    img.color = {0.9f, 0.5f, 0.1f, 1};
    btnGo->AddComponent<runtime::Button>();
    auto* textGo = GameObject::Create("Text");
    textGo->transform().SetParent(&btnGo->transform(), false);
    auto& textRt = textGo->AddComponent<runtime::RectTransform>();
    textRt.SetAnchors({0, 0}, {1, 1});
    textRt.SetSizeDelta({0, 0});
    auto& text = textGo->AddComponent<runtime::Text>();
    text.text = "PLAY";
    text.fontSize = 120;
    text.alignment = runtime::TextAnchor::MiddleCenter;
    text.color = {0, 0, 0, 1};

    auto clock = runtime::MakeVirtualClock();
    host.Run(scene, *clock, {});
    ASSERT_TRUE(host.systems().render->screenshotOk());

    runtime::ImageRgba img2;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(runtime::ReadFileBytes(shot, bytes));
    ASSERT_TRUE(runtime::DecodeImage(bytes, img2));
    if (const char* keep = std::getenv("QUARO_KEEP_SCREENSHOT")) std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(img2.width, 540);
    EXPECT_EQ(img2.height, 960);

    // Background: the camera's clear colour.
    Pixel bg = At(img2, {20, 900});
    EXPECT_NEAR(bg.r, 26, 3);
    EXPECT_NEAR(bg.b, 77, 3);
    // The box: its front faces show the green texture, lit differently per face.
    glm::vec3 front = box->transform().TransformPoint({0, -0.25f, -0.5f});
    glm::vec3 side = box->transform().TransformPoint({0.5f, -0.25f, 0});
    Pixel pf = At(img2, glm::vec2(cam.WorldToScreenPoint(front)) + glm::vec2(0, 0));
    Pixel ps = At(img2, glm::vec2(cam.WorldToScreenPoint(side)) + glm::vec2(3, 0));
    EXPECT_GT(pf.g, pf.r + 40);
    EXPECT_GT(pf.g, pf.b + 40);
    EXPECT_GT(ps.g, ps.r + 10);
    EXPECT_GT(std::abs(pf.g - ps.g), 8) << "both faces lit the same: no lighting";
    // The 3D label on the top face: white strokes among the green.
    glm::vec2 top(cam.WorldToScreenPoint(box->transform().TransformPoint({0, 0.5f, 0})));
    int white = 0;
    for (int dy = -20; dy <= 20; ++dy)
      for (int dx = -30; dx <= 30; ++dx) {
        Pixel p = At(img2, top + glm::vec2(dx, dy));
        if (p.r > 180 && p.g > 180 && p.b > 180) ++white;
      }
    EXPECT_GT(white, 15) << "no label on the box";
    // The button: its colour around the text, and dark text strokes in the middle.
    glm::vec2 bc = glm::vec2(270, 480) + glm::vec2(0, -650) * 0.5f;
    Pixel edge = At(img2, bc + glm::vec2(-140, 40));
    EXPECT_NEAR(edge.r, 230, 4);
    EXPECT_NEAR(edge.g, 128, 4);
    EXPECT_NEAR(edge.b, 26, 4);
    int dark = 0, total = 0;
    for (int dy = -30; dy <= 30; dy += 2)
      for (int dx = -90; dx <= 90; dx += 2, ++total) {
        Pixel p = At(img2, bc + glm::vec2(dx, dy));
        if (p.r < 60 && p.g < 60 && p.b < 60) ++dark;
      }
    EXPECT_GT(dark, total / 12) << "no text on the button";
    EXPECT_LT(dark, total * 2 / 3);
  }
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("SDL_AUDIODRIVER");
}
}  // namespace
