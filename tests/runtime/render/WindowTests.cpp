#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "TestPng.h"
#include "runtime/app/WindowHost.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/core/Clock.h"
#include "runtime/core/Core.h"
#include "runtime/input/Input.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Light.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/RenderComponents.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/Screen.h"
#include "runtime/render/TextEngine.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/TextMesh.h"
#include "runtime/render/Texture.h"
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

// A window test's drivers: SDL's offscreen video and a silent audio driver while it lives, with
// the components a scene of meshes and UI needs.
struct OffscreenDrivers {
  OffscreenDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    runtime::RegisterRenderComponents();
    runtime::RegisterUiComponents();
    runtime::Input::Reset();
  }
  ~OffscreenDrivers() {
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
  }
  OffscreenDrivers(const OffscreenDrivers&) = delete;
  OffscreenDrivers& operator=(const OffscreenDrivers&) = delete;
};

// Opens the window on the fast clock, to write the frame at 0.1 s of game time to `shot`; false
// (with the reason) when no OpenGL context can be made here.
bool OpenForShot(runtime::WindowHost& host, runtime::Scene& scene, const std::string& shot, std::string& error) {
  runtime::AppOptions o;
  o.fast = true;
  o.screenshot = shot;
  o.screenshotAt = 0.1;
  return host.Open(scene, o, &error);
}

// Plays the scene until its screenshot is written and reads the picture back.
void RunAndReadShot(runtime::WindowHost& host, runtime::Scene& scene, const std::string& shot, runtime::ImageRgba& img) {
  auto clock = runtime::MakeVirtualClock();
  host.Run(scene, *clock, {});
  ASSERT_TRUE(host.systems().render->screenshotOk());
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(runtime::ReadFileBytes(shot, bytes));
  ASSERT_TRUE(runtime::DecodeImage(bytes, img));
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
  OffscreenDrivers drivers;
  std::string shot = (content.dir() / "shot.png").string();
  {
    runtime::Scene scene;
    runtime::WindowHost host;
    std::string error;
    if (!OpenForShot(host, scene, shot, error)) QUARO_MISSING_PART("no OpenGL context can be made here: " << error);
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

    runtime::ImageRgba img2;
    ASSERT_NO_FATAL_FAILURE(RunAndReadShot(host, scene, shot, img2));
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
    // The 3D label on the top face: white strokes among the green (glyphs, not a white block).
    glm::vec2 top(cam.WorldToScreenPoint(box->transform().TransformPoint({0, 0.5f, 0})));
    int white = 0, green = 0, around = 0;
    for (int dy = -20; dy <= 20; ++dy)
      for (int dx = -30; dx <= 30; ++dx, ++around) {
        Pixel p = At(img2, top + glm::vec2(dx, dy));
        if (p.r > 180 && p.g > 180 && p.b > 180) ++white;
        if (p.g > p.r + 40 && p.g > p.b + 40) ++green;
      }
    EXPECT_GT(white, 15) << "no label on the box";
    EXPECT_GT(green, around / 4) << "the label covers the box instead of writing on it";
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
}
}  // namespace

namespace {
// The colour the lit shading gives a texel on a face with world normal n (no texture filtering:
// the texel is sampled at its centre).
glm::vec3 LitColour(glm::vec3 texel, glm::vec3 n, const runtime::Light& light) {
  const glm::vec3 l = glm::normalize(light.transform().forward());
  const glm::vec3 lightColour = glm::vec3(light.color) * light.intensity;
  const glm::vec3 ambient = glm::vec3(runtime::RenderSettings::ambientLight());
  const float d = std::max(glm::dot(n, -l), 0.0f);
  return glm::min(texel * (ambient * (0.55f + 0.45f * n.y) + lightColour * d), glm::vec3(1.0f));
}

void ExpectColour(const Pixel& p, glm::vec3 want, const char* what) {
  EXPECT_NEAR(p.r, want.r * 255, 4) << what;
  EXPECT_NEAR(p.g, want.g * 255, 4) << what;
  EXPECT_NEAR(p.b, want.b * 255, 4) << what;
}
}  // namespace

// Boxes painted from a palette (each face one texture point) are lit and painted per corner, and
// a texture that varies across a triangle is still sampled per pixel: the picture is what per-pixel
// shading gives.
TEST(Window, PalettePaintedFacesAndPatternedSurfacesShowTheirExactColours) {
  OffscreenDrivers drivers;
  const std::string shot = (std::filesystem::temp_directory_path() /
                            ("quaro-palette-" + std::to_string(::getpid()) + ".png")).string();
  {
    runtime::Scene scene;
    runtime::WindowHost host;
    std::string error;
    if (!OpenForShot(host, scene, shot, error)) QUARO_MISSING_PART("no OpenGL context can be made here: " << error);
    auto* camGo = GameObject::Create("GameCamera");
    auto& cam = camGo->AddComponent<runtime::Camera>();
    cam.backgroundColor = {0, 0, 0, 1};
    camGo->transform().SetPosition({0, 3, -4});
    camGo->transform().LookAt({0, 0, 0});
    auto* lightGo = GameObject::Create("Light");
    auto& light = lightGo->AddComponent<runtime::Light>();
    lightGo->transform().SetEulerAngles({50, 30, 0});

    // A box whose front and back faces point at the left palette cell, the others at the right.
    const glm::vec3 cells[2] = {{200 / 255.0f, 60 / 255.0f, 40 / 255.0f}, {40 / 255.0f, 90 / 255.0f, 200 / 255.0f}};
    std::vector<uint8_t> palette = {200, 60, 40, 255, 40, 90, 200, 255};
    auto paletteTex = std::make_shared<runtime::Texture>(2, 1, palette);
    auto box = runtime::Mesh::Builtin("Box");
    auto painted = std::make_shared<runtime::Mesh>();
    std::vector<glm::vec2> uvs;
    for (const glm::vec3& n : box->normals()) uvs.push_back(n.z != 0 ? glm::vec2(0.25f, 0.5f) : glm::vec2(0.75f, 0.5f));
    painted->SetVertices(box->vertices());
    painted->SetNormals(box->normals());
    painted->SetUVs(uvs);
    painted->SetTriangles(box->triangles());
    auto* car = GameObject::Create("car");
    auto& mr = car->AddComponent<runtime::MeshRenderer>();
    mr.SetMesh(painted);
    mr.material()->SetMainTexture(paletteTex);
    car->transform().SetPosition({-1.1f, 0.5f, 0});
    car->transform().SetEulerAngles({0, 30, 0});
    car->transform().SetLocalScale({1.2f, 0.8f, 1.0f});

    // An unlit checkerboard of 4 x 4 texels on a plane.
    std::vector<uint8_t> checker;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        const uint8_t v = (x + y) % 2 ? 255 : 0;
        checker.insert(checker.end(), {v, v, v, 255});
      }
    auto* floor = GameObject::Create("floor");
    auto& fr = floor->AddComponent<runtime::MeshRenderer>();
    fr.SetMeshName("Plane");
    fr.material()->SetShader(runtime::ShaderKind::Unlit);
    fr.material()->SetMainTexture(std::make_shared<runtime::Texture>(4, 4, checker));
    floor->transform().SetPosition({1.2f, 0, 0});
    floor->transform().SetLocalScale({1.6f, 1, 1.6f});

    runtime::ImageRgba img;
    ASSERT_NO_FATAL_FAILURE(RunAndReadShot(host, scene, shot, img));
    auto seen = [&](runtime::Transform& t, glm::vec3 local) {
      return At(img, glm::vec2(cam.WorldToScreenPoint(t.TransformPoint(local))));
    };
    auto worldNormal = [&](glm::vec3 local) { return glm::normalize(car->transform().TransformDirection(local)); };
    ExpectColour(seen(car->transform(), {0, 0, -0.5f}), LitColour(cells[0], worldNormal({0, 0, -1}), light), "front face");
    ExpectColour(seen(car->transform(), {0, 0.5f, 0}), LitColour(cells[1], worldNormal({0, 1, 0}), light), "top face");
    ExpectColour(seen(car->transform(), {0.5f, 0, 0}), LitColour(cells[1], worldNormal({1, 0, 0}), light), "side face");
    // Neighbouring texel centres of the checkerboard: one black, one white, not a blend of the corners.
    for (float z : {-0.125f, 0.125f}) {
      const Pixel a = seen(floor->transform(), {-0.125f, 0, z});
      const Pixel b = seen(floor->transform(), {0.125f, 0, z});
      EXPECT_GT(std::abs(a.r - b.r), 200) << "checker row at " << z << ": " << a.r << " vs " << b.r;
      EXPECT_TRUE(std::min(a.r, b.r) < 30 && std::max(a.r, b.r) > 225) << a.r << " " << b.r;
    }
  }
  std::filesystem::remove(shot);
}

// The opaque parts of the UI keep what they hide from being drawn; the picture is the same: an
// opaque card shows its own colour over the street and the dimmer, what is drawn after it still
// shows over it, and a picture that is see-through in places shows the world through them.
TEST(Window, OpaqueUiHidesOnlyWhatItCovers) {
  OffscreenDrivers drivers;
  const std::string shot = (std::filesystem::temp_directory_path() /
                            ("quaro-opaque-ui-" + std::to_string(::getpid()) + ".png")).string();
  {
    runtime::Scene scene;
    runtime::WindowHost host;
    std::string error;
    if (!OpenForShot(host, scene, shot, error)) QUARO_MISSING_PART("no OpenGL context can be made here: " << error);
    auto* camGo = GameObject::Create("GameCamera");
    auto& cam = camGo->AddComponent<runtime::Camera>();
    cam.backgroundColor = {0, 0, 1, 1};
    camGo->transform().SetPosition({0, 0, -5});
    GameObject::Create("Light")->AddComponent<runtime::Light>().transform().SetEulerAngles({0, 0, 0});
    // A wall filling the view.
    auto* wall = GameObject::Create("wall");
    auto& wr = wall->AddComponent<runtime::MeshRenderer>();
    wr.material()->SetShader(runtime::ShaderKind::Unlit);
    wr.material()->SetColor({0.2f, 0.8f, 0.4f, 1});
    wall->transform().SetLocalScale({20, 20, 1});

    auto* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<runtime::Canvas>();
    auto image = [&](const char* name, glm::vec2 at, glm::vec2 size, glm::vec4 colour) -> runtime::Image& {
      auto* go = GameObject::Create(name);
      go->transform().SetParent(&canvasGo->transform(), false);
      auto& rt = go->AddComponent<runtime::RectTransform>();
      rt.SetSizeDelta(size);
      rt.SetAnchoredPosition(at);
      auto& img = go->AddComponent<runtime::Image>();
      img.color = colour;
      return img;
    };
    image("Dimmer", {0, 0}, {1080, 1920}, {0, 0, 0, 0.5f});
    image("Card", {0, 300}, {600, 600}, {0.9f, 0.8f, 0.6f, 1});
    image("Badge", {0, 300}, {100, 100}, {1, 0, 0, 0.5f});
    // Left half see-through, right half opaque white.
    std::vector<uint8_t> half;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) half.insert(half.end(), {255, 255, 255, static_cast<uint8_t>(x < 4 ? 0 : 255)});
    image("Window", {0, -400}, {400, 400}, {1, 1, 1, 1})
        .SetSprite(runtime::Sprite::FromTexture(std::make_shared<runtime::Texture>(8, 8, half)));

    runtime::ImageRgba img;
    ASSERT_NO_FATAL_FAILURE(RunAndReadShot(host, scene, shot, img));
    auto seen = [&](glm::vec2 canvasPoint) { return At(img, glm::vec2(270, 480) + canvasPoint * 0.5f); };
    const glm::vec3 dimmedWall = glm::vec3(0.2f, 0.8f, 0.4f) * 0.5f;
    ExpectColour(seen({400, 0}), dimmedWall, "the wall under the dimmer");
    ExpectColour(seen({-200, 500}), {0.9f, 0.8f, 0.6f}, "the card, over the wall and the dimmer");
    ExpectColour(seen({0, 300}), {0.95f, 0.4f, 0.3f}, "the badge drawn over the card");
    ExpectColour(seen({-150, -400}), dimmedWall, "the wall through the picture's see-through half");
    ExpectColour(seen({150, -400}), {1, 1, 1}, "the picture's opaque half");
  }
  std::filesystem::remove(shot);
}

// A world that stands still is drawn once and then copied; whatever changes in it, or moves on it,
// shows in the very next frames, hidden where the world hides it; a dimmer over the still world
// dims it as much as when it is drawn over the world.
TEST(Window, AStillWorldIsCopiedAndEveryChangeShowsAtOnce) {
  OffscreenDrivers drivers;
  runtime::Scene scene;
  runtime::WindowHost host;
  runtime::AppOptions options;
  options.fast = true;
  std::string error;
  if (!host.Open(scene, options, &error)) QUARO_MISSING_PART("no OpenGL context can be made here: " << error);
  auto* camGo = GameObject::Create("GameCamera");
  auto& cam = camGo->AddComponent<runtime::Camera>();
  cam.backgroundColor = {0, 0, 1, 1};
  camGo->transform().SetPosition({0, 0, -5});
  auto solid = [](const char* name, glm::vec3 at, glm::vec3 size, glm::vec4 colour) -> runtime::MeshRenderer& {
    auto* go = GameObject::Create(name);
    auto& r = go->AddComponent<runtime::MeshRenderer>();
    r.material()->SetShader(runtime::ShaderKind::Unlit);
    r.material()->SetColor(colour);
    go->transform().SetPosition(at);
    go->transform().SetLocalScale(size);
    return r;
  };
  auto& wall = solid("wall", {0, 0, 0}, {20, 20, 1}, {0.2f, 0.8f, 0.4f, 1});
  auto& box = solid("box", {-0.7f, 0, -1.5f}, {1, 1, 1}, {0.9f, 0.1f, 0.1f, 1});
  // What moves on the world: two squares the way particles are drawn, one in front of the wall
  // and one inside the box (hidden by it).
  struct Squares : runtime::DrawSource {
    glm::vec3 moving{0.7f, 0, -1};
    void CollectDraw(runtime::DrawList& list) override {
      Add(list, moving, {1, 1, 0, 1});
      Add(list, {-0.7f, 0, -1.2f}, {0, 1, 1, 1});
    }
    static void Add(runtime::DrawList& list, glm::vec3 c, glm::vec4 colour) {
      runtime::Quad q;
      const float h = 0.3f;
      q.corner[0] = c + glm::vec3(-h, -h, 0);
      q.corner[1] = c + glm::vec3(h, -h, 0);
      q.corner[2] = c + glm::vec3(h, h, 0);
      q.corner[3] = c + glm::vec3(-h, h, 0);
      q.color = colour;
      list.world.AddQuad(q, nullptr, runtime::ShaderKind::Unlit, false, glm::vec4(0, 0, -1, -1), 0, 5.0f);
    }
  } squares;
  runtime::RenderSystem& render = *host.systems().render;
  render.AddSource(&squares);
  // A dimmer over everything, and a card.
  auto* canvasGo = GameObject::Create("Canvas");
  canvasGo->AddComponent<runtime::Canvas>();
  for (auto [name, at, size, colour] : {std::tuple{"Dimmer", glm::vec2(0), glm::vec2(1080, 1920), glm::vec4(0, 0, 0, 0.5f)},
                                        std::tuple{"Card", glm::vec2(300, 700), glm::vec2(300, 200), glm::vec4(0.9f, 0.8f, 0.6f, 1)}}) {
    auto* go = GameObject::Create(name);
    go->transform().SetParent(&canvasGo->transform(), false);
    auto& rt = go->AddComponent<runtime::RectTransform>();
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(at);
    go->AddComponent<runtime::Image>().color = colour;
  }

  runtime::ImageRgba img;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) scene.RunFrame(1.0f / 60.0f);
    ASSERT_TRUE(render.device().ReadPixels(img));
  };
  auto seen = [&](glm::vec3 world) { return At(img, glm::vec2(cam.WorldToScreenPoint(world))); };
  const glm::vec3 card(0.9f, 0.8f, 0.6f);
  const glm::vec2 cardPoint(270 + 150, 480 + 350);
  const glm::vec3 wallAt(0.9f, -2, -0.5f);

  ASSERT_NO_FATAL_FAILURE(frames(1));  // drawn whole, the dimmer over it
  const Pixel drawn[] = {seen(wallAt), seen(box.transform().position() - glm::vec3(0.3f, 0.3f, 0.5f)),
                         seen(squares.moving), seen({-0.7f, 0, -1.2f}), At(img, cardPoint)};
  ASSERT_NO_FATAL_FAILURE(frames(3));  // standing still: copied
  const Pixel copied[] = {seen(wallAt), seen(box.transform().position() - glm::vec3(0.3f, 0.3f, 0.5f)),
                          seen(squares.moving), seen({-0.7f, 0, -1.2f}), At(img, cardPoint)};
  const char* what[] = {"the wall", "the box", "the square in front of the wall", "the square inside the box", "the card"};
  const glm::vec3 want[] = {glm::vec3(0.2f, 0.8f, 0.4f) * 0.5f, glm::vec3(0.9f, 0.1f, 0.1f) * 0.5f,
                            glm::vec3(1, 1, 0) * 0.5f, glm::vec3(0.9f, 0.1f, 0.1f) * 0.5f, card};
  for (int i = 0; i < 5; ++i) {
    ExpectColour(drawn[i], want[i], what[i]);
    ExpectColour(copied[i], want[i], what[i]);
    EXPECT_NEAR(copied[i].r, drawn[i].r, 2) << what[i];
    EXPECT_NEAR(copied[i].g, drawn[i].g, 2) << what[i];
    EXPECT_NEAR(copied[i].b, drawn[i].b, 2) << what[i];
  }

  // What moves goes, and leaves nothing behind.
  const glm::vec3 before = squares.moving;
  squares.moving = {0.7f, 0.9f, -1};
  ASSERT_NO_FATAL_FAILURE(frames(1));
  ExpectColour(seen(squares.moving), glm::vec3(1, 1, 0) * 0.5f, "the square where it went");
  ExpectColour(seen(before), glm::vec3(0.2f, 0.8f, 0.4f) * 0.5f, "the wall where the square was");

  // A mesh that moves, or changes colour, shows so in the next frame and once it stands still.
  const glm::vec3 boxWas = box.transform().position() - glm::vec3(0, 0, 0.5f);
  box.transform().SetPosition({-0.7f, -1.2f, -1.5f});
  for (int n : {1, 3}) {
    ASSERT_NO_FATAL_FAILURE(frames(n));
    ExpectColour(seen(box.transform().position() - glm::vec3(0, 0, 0.5f)), glm::vec3(0.9f, 0.1f, 0.1f) * 0.5f,
                 "the box where it went");
    ExpectColour(seen(boxWas + glm::vec3(0.3f, 0.3f, 0)), glm::vec3(0.2f, 0.8f, 0.4f) * 0.5f, "the wall where the box was");
  }
  wall.material()->SetColor({0.8f, 0.8f, 0.8f, 1});
  for (int n : {1, 3}) {
    ASSERT_NO_FATAL_FAILURE(frames(n));
    ExpectColour(seen(wallAt), glm::vec3(0.8f) * 0.5f, "the wall in its new colour");
  }
  render.RemoveSource(&squares);
}
