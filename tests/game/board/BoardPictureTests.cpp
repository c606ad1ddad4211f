// The board as a player sees it: a real window (offscreen), a few cars launched through the
// control area, and the frame's pixels: not blank, and on every car the number plate stands out
// from the body, so the number written on it can be read.
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

#include <gtest/gtest.h>

#include "game/board/Game.h"
#include "game/cars/DragController.h"
#include "game/cars/EnemyCar.h"
#include "game/records/CarNumberLadder.h"
#include "game/cars/HeroCar.h"
#include "game/records/UserData.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/core/Core.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/render/Camera.h"
#include "runtime/render/ImageIO.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/Screen.h"
#include "tests/game/board/BoardWorld.h"
#include "tests/support/MissingPart.h"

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

// The next drawn frame, read back; kept at the path in the environment variable `keep` when set.
bool Shoot(BoardWorld& world, const std::string& name, const char* keep, runtime::ImageRgba& image) {
  const fs::path shot = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()) + ".png");
  std::vector<uint8_t> bytes;
  const bool ok = world.Screenshot(shot.string()) && runtime::ReadFileBytes(shot.string(), bytes) &&
                  runtime::DecodeImage(bytes, image);
  if (const char* to = std::getenv(keep); ok && to) fs::copy_file(shot, to, fs::copy_options::overwrite_existing);
  fs::remove(shot);
  return ok;
}

TEST(BoardPicture, AfterAFewLaunches_TheFrameIsNotBlank_AndEveryPlateStandsOutFromItsBody) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  BoardOptions o;
  o.windowed = true;
  BoardWorld world(o);
  if (!world.windowed()) QUARO_MISSING_PART("no OpenGL context here");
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
  runtime::ImageRgba image;
  ASSERT_TRUE(Shoot(world, "board_picture", "QUARO_KEEP_BOARD_PICTURE", image));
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

// Colour-blind sight as the Machado, Oliveira and Fernandes (2009) model gives it, full severity,
// on linear light.
Rgb Simulate(Rgb c, const float (*m)[3]) {
  auto lin = [](int v) {
    const float x = v / 255.0f;
    return x <= 0.04045f ? x / 12.92f : std::pow((x + 0.055f) / 1.055f, 2.4f);
  };
  auto srgb = [](float x) {
    x = std::clamp(x, 0.0f, 1.0f);
    return static_cast<int>(std::lround(255.0f * (x <= 0.0031308f ? 12.92f * x : 1.055f * std::pow(x, 1 / 2.4f) - 0.055f)));
  };
  const float l[3] = {lin(c.r), lin(c.g), lin(c.b)};
  int out[3];
  for (int i = 0; i < 3; ++i) out[i] = srgb(m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2]);
  return {out[0], out[1], out[2]};
}

TEST(BoardPicture, TheTenNumbers_StayApartInColourInTheLight_ForNormalAndColourBlindSight) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  BoardOptions o;
  o.windowed = true;
  o.canPlay = false;
  o.record = [](UserData& r) { r.GuideIndex = 1; };  // no hero in the way
  BoardWorld world(o);
  if (!world.windowed()) QUARO_MISSING_PART("no OpenGL context here");
  ASSERT_TRUE(world.built());
  world.ClearStreet();
  // Two rows of five, facing the camera as placed cars do, held still.
  std::vector<EnemyCar*> cars;
  for (size_t i = 0; i < GameLogic::kCarNumberLadder.size(); ++i) {
    const float x = -2.4f + 1.2f * static_cast<float>(i % 5), z = i < 5 ? 9.0f : 13.0f;
    EnemyCar* car = world.Car(GameLogic::kCarNumberLadder[i], {x, z});
    ASSERT_NE(car, nullptr);
    car->gameObject().GetComponent<runtime::Rigidbody>()->SetKinematic(true);
    cars.push_back(car);
  }
  world.Seconds(0.5f);
  runtime::ImageRgba image;
  ASSERT_TRUE(Shoot(world, "board_numbers", "QUARO_KEEP_NUMBERS_PICTURE", image));
  auto* camera = world.game().GameCamera.Get();
  auto pixel = [&](const glm::vec3& p) {
    const glm::vec3 s = camera->WorldToScreenPoint(p);
    return glm::vec2(s.x, static_cast<float>(image.height) - s.y);
  };
  // Each car's body where the sun falls on it (the bonnet, towards the camera) and where it
  // does not (the front, facing the camera).
  struct Look {
    int32_t number;
    Rgb bonnet, front;
  };
  std::vector<Look> looks;
  for (EnemyCar* car : cars) {
    runtime::Transform& t = car->transform();
    const auto* body = t.Find("car_body")->gameObject().GetComponent<runtime::BoxCollider>();
    const glm::vec3 c = body->center(), h = body->size() * 0.5f;
    const Rgb bonnet = Mode(image, pixel(t.TransformPoint({0.2f, c.y + h.y - 0.02f, h.z - 0.12f})), 1);
    const Rgb front = Mode(image, pixel(t.TransformPoint({0.25f, c.y, h.z + 0.005f})), 1);
    looks.push_back({car->CarNumber, bonnet, front});
  }
  const float kProtan[3][3] = {{0.152286f, 1.052583f, -0.204868f}, {0.114503f, 0.786281f, 0.099216f},
                               {-0.003882f, -0.048116f, 1.051998f}};
  const float kDeutan[3][3] = {{0.367322f, 0.860646f, -0.227968f}, {0.280085f, 0.672501f, 0.047413f},
                               {-0.011820f, 0.042940f, 0.968881f}};
  const float kTritan[3][3] = {{1.255528f, -0.076749f, -0.178779f}, {-0.078411f, 0.930809f, 0.147602f},
                               {0.004733f, 0.691367f, 0.303900f}};
  const float kNormal[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  struct Sight {
    const char* name;
    const float (*m)[3];
    int apart;  // the smallest distance (summed over red, green and blue) between two numbers
  };
  for (const Sight& sight : {Sight{"normal", kNormal, 90}, Sight{"protan", kProtan, 45}, Sight{"deutan", kDeutan, 45},
                             Sight{"tritan", kTritan, 45}})
    for (size_t i = 0; i < looks.size(); ++i)
      for (size_t j = i + 1; j < looks.size(); ++j) {
        const int bonnet = Distance(Simulate(looks[i].bonnet, sight.m), Simulate(looks[j].bonnet, sight.m));
        const int front = Distance(Simulate(looks[i].front, sight.m), Simulate(looks[j].front, sight.m));
        EXPECT_GE(std::max(bonnet, front), sight.apart)
            << sight.name << ": " << looks[i].number << " and " << looks[j].number << ", bonnet " << bonnet
            << ", front " << front;
      }
}


// The double car waits behind the start line with "x2" on its roof. Seen from the board camera
// in the light, the text reads upright: the "2" stands right of the "x" and rises above it, both
// on one baseline (upside down, the "2" would be on the left, hanging below the "x").
TEST(BoardPicture, TheDoubleCarsPlate_ReadsX2UprightFromTheCamera) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  BoardOptions o;
  o.windowed = true;
  BoardWorld world(o);
  if (!world.windowed()) QUARO_MISSING_PART("no OpenGL context here");
  ASSERT_TRUE(world.built());
  world.ClearStreet();
  ASSERT_NE(world.WaitingHero(), nullptr);
  world.logic().SpawnHero(GameLogic::HeroCarType::doubleCar);
  world.Seconds(1.5f);
  GameLogic::HeroCar* hero = world.WaitingHero();
  ASSERT_NE(hero, nullptr);
  ASSERT_EQ(hero->carType, GameLogic::HeroCarType::doubleCar);
  runtime::Transform* plate = hero->transform().Find("numbers/number_Top/plate");
  ASSERT_NE(plate, nullptr);
  ASSERT_TRUE(plate->gameObject().activeInHierarchy());
  runtime::ImageRgba image;
  ASSERT_TRUE(Shoot(world, "double_plate", "QUARO_KEEP_DOUBLE_PICTURE", image));
  auto* camera = world.game().GameCamera.Get();
  // The plate's outline on screen, a little inside its edges (the plate mesh spans -0.5..0.5).
  glm::vec2 corner[4];
  const glm::vec2 at[4] = {{-0.45f, -0.45f}, {0.45f, -0.45f}, {0.45f, 0.45f}, {-0.45f, 0.45f}};
  for (int i = 0; i < 4; ++i) {
    const glm::vec3 s = camera->WorldToScreenPoint(plate->TransformPoint({at[i].x, at[i].y, 0.0f}));
    corner[i] = {s.x, static_cast<float>(image.height) - s.y};
  }
  auto inside = [&](glm::vec2 p) {
    int sign = 0;
    for (int i = 0; i < 4; ++i) {
      const glm::vec2 a = corner[i], b = corner[(i + 1) % 4];
      const float c = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
      const int side = c > 0 ? 1 : -1;
      if (sign == 0) sign = side;
      else if (side != sign) return false;
    }
    return true;
  };
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const glm::vec2& c : corner)
    minX = std::min(minX, c.x), maxX = std::max(maxX, c.x), minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
  ASSERT_GT(maxX - minX, 30.0f) << "the plate is too small on screen to read";
  // The text's dark pixels, split into the left and the right glyph at the gap between them.
  std::vector<glm::ivec2> dark;
  for (int y = static_cast<int>(minY); y <= static_cast<int>(maxY); ++y)
    for (int x = static_cast<int>(minX); x <= static_cast<int>(maxX); ++x) {
      const Rgb c = At(image, x, y);
      if (inside({x + 0.5f, y + 0.5f}) && c.r + c.g + c.b < 200) dark.push_back({x, y});
    }
  ASSERT_GT(dark.size(), 40u) << "no text on the plate";
  int textLeft = 1 << 20, textRight = -1;
  for (const auto& d : dark) textLeft = std::min(textLeft, d.x), textRight = std::max(textRight, d.x);
  std::vector<int> column(static_cast<size_t>(textRight - textLeft + 1), 0);
  for (const auto& d : dark) ++column[static_cast<size_t>(d.x - textLeft)];
  // The emptiest column in the middle half of the text is the gap between the glyphs.
  size_t gap = column.size() / 2;
  for (size_t i = column.size() / 4; i < column.size() * 3 / 4; ++i)
    if (column[i] < column[gap]) gap = i;
  struct Extent {
    int top = 1 << 20, bottom = -1;
  } left, right;
  for (const auto& d : dark) {
    Extent& e = static_cast<size_t>(d.x - textLeft) < gap ? left : right;
    e.top = std::min(e.top, d.y), e.bottom = std::max(e.bottom, d.y);
  }
  const int height = std::max(left.bottom, right.bottom) - std::min(left.top, right.top);
  ASSERT_GT(height, 6);
  EXPECT_LT(right.top, left.top - height / 6) << "the right glyph does not rise above the left one: left "
                                              << left.top << ".." << left.bottom << ", right " << right.top << ".."
                                              << right.bottom;
  EXPECT_LE(std::abs(right.bottom - left.bottom), std::max(2, height / 8)) << "the glyphs do not share a baseline";
}

}  // namespace
