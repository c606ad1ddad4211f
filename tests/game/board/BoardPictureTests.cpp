// The board as a player sees it: a real window (offscreen), a few cars launched through the
// control area, and the frame's pixels: not blank, and on every car the number plate stands out
// from the body, so the number written on it can be read.
#include <cstdlib>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "game/board/Game.h"
#include "game/cars/DragController.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/HeroCar.h"
#include "runtime/core/Core.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/render/ImageIO.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/Screen.h"
#include "tests/game/board/BoardWorld.h"

namespace {

namespace fs = std::filesystem;
using boardtest::BoardOptions;
using boardtest::BoardWorld;
using GameLogic::EnemyCar;

struct Rgb {
  int r, g, b;
};

Rgb At(const runtime::ImageRgba& image, int x, int y) {
  x = std::clamp(x, 0, image.width - 1);
  y = std::clamp(y, 0, image.height - 1);
  const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2]};
}

// The most common colour (to 16 levels a channel) in a small square around a point.
Rgb Mode(const runtime::ImageRgba& image, glm::vec2 centre, int radius) {
  std::map<int, std::pair<int, Rgb>> counts;
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const Rgb c = At(image, static_cast<int>(centre.x) + dx, static_cast<int>(centre.y) + dy);
      auto& slot = counts[(c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4)];
      ++slot.first;
      slot.second = c;
    }
  auto best = counts.begin();
  for (auto it = counts.begin(); it != counts.end(); ++it)
    if (it->second.first > best->second.first) best = it;
  return best->second.second;
}

int Distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

TEST(BoardPicture, AfterAFewLaunches_TheFrameIsNotBlank_AndEveryPlateStandsOutFromItsBody) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  BoardOptions o;
  o.windowed = true;
  BoardWorld world(o);
  if (!world.windowed()) GTEST_SKIP() << "no OpenGL context here";
  ASSERT_TRUE(world.built());
  auto& drag = *world.game().gameObject().GetComponentInChildren<GameLogic::DragController>();
  for (float x : {-1.6f, 0.0f, 1.6f}) {
    GameLogic::HeroCar* hero = world.WaitingHero();
    ASSERT_NE(hero, nullptr);
    const glm::vec3 at = hero->transform().position();
    drag.PointerDown(world.ScreenOf(at));
    drag.Drag(world.ScreenOf({x, at.y, at.z}));
    drag.PointerUp();
    world.Seconds(2.5f);
  }
  world.Seconds(1.0f);
  const fs::path shot = fs::temp_directory_path() / ("board_picture_" + std::to_string(::getpid()) + ".png");
  ASSERT_TRUE(world.Screenshot(shot.string()));
  std::vector<uint8_t> bytes;
  runtime::ImageRgba image;
  ASSERT_TRUE(runtime::ReadFileBytes(shot.string(), bytes));
  ASSERT_TRUE(runtime::DecodeImage(bytes, image));
  if (const char* keep = std::getenv("QUARO_KEEP_BOARD_PICTURE")) fs::copy_file(shot, keep, fs::copy_options::overwrite_existing);
  fs::remove(shot);
  ASSERT_EQ(image.width, runtime::Screen::width());

  // Not blank: many colours, none covering most of the frame.
  std::map<int, int> colours;
  for (int y = 0; y < image.height; y += 3)
    for (int x = 0; x < image.width; x += 3) {
      const Rgb c = At(image, x, y);
      ++colours[(c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4)];
    }
  int most = 0, total = 0;
  for (auto& [k, n] : colours) most = std::max(most, n), total += n;
  EXPECT_GE(colours.size(), 24u);
  EXPECT_LT(static_cast<double>(most) / total, 0.6);

  // Every car: the plate on its roof against the body in front of or behind the cabin,
  // whichever end faces the camera.
  const auto cars = world.Cars();
  ASSERT_GE(cars.size(), 4u);  // the fresh board and three launched cars, less what merged
  auto* camera = world.game().GameCamera.Get();
  auto pixel = [&](const glm::vec3& world) {
    const glm::vec3 s = camera->WorldToScreenPoint(world);
    return glm::vec2(s.x, static_cast<float>(image.height) - s.y);
  };
  int checked = 0;
  for (EnemyCar* car : cars) {
    runtime::Transform& t = car->transform();
    // A car a merge blew onto its side or roof shows another face's label; its plate is hidden.
    if (glm::dot(t.up(), glm::vec3(0, 1, 0)) < 0.9f) continue;
    ++checked;
    const auto* root = car->gameObject().GetComponent<runtime::BoxCollider>();
    const float top = root->center().y + root->size().y * 0.5f;
    const float end = root->size().z * 0.5f - 0.18f;
    const glm::vec3 plate = t.TransformPoint({0.18f, top, -0.05f});
    glm::vec3 near = t.TransformPoint({0, 0.55f, end}), far = t.TransformPoint({0, 0.55f, -end});
    if (far.z < near.z) std::swap(near, far);
    const Rgb plateColour = Mode(image, pixel(plate), 2);
    const Rgb bodyColour = Mode(image, pixel(near), 2);
    EXPECT_GT(Distance(plateColour, bodyColour), 90)
        << car->CarNumber << " plate " << plateColour.r << "," << plateColour.g << "," << plateColour.b << " body "
        << bodyColour.r << "," << bodyColour.g << "," << bodyColour.b;
  }
  EXPECT_GE(checked, 3);
}

}  // namespace
