// The number on a car as the player reads it from the board camera: whichever way a car lies, the
// label that shows is the one on the face turned up, it reads the right way round and upright,
// nothing of the car's own mesh stands in front of it, and every number of the ladder fits its
// plate when measured with the font the game draws with.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "game/records/CarNumberLadder.h"
#include "game/board/Game.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/EnemyCarNum.h"
#include "game/records/UserData.h"
#include "runtime/core/Core.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/TextEngine.h"
#include "runtime/render/TextMesh.h"
#include "runtime/render/TtfTextEngine.h"
#include "tests/game/board/BoardWorld.h"
#include "tests/support/MissingPart.h"

namespace {

using boardtest::BoardWorld;
using GameLogic::CarDirectionEnum;
using GameLogic::EnemyCar;
using GameLogic::EnemyCarNum;

// The outward direction of each face in the car's own space (the car points along +z).
glm::vec3 Outward(CarDirectionEnum face) {
  switch (face) {
    case CarDirectionEnum::Left: return {-1, 0, 0};
    case CarDirectionEnum::Right: return {1, 0, 0};
    case CarDirectionEnum::Top: return {0, 1, 0};
    case CarDirectionEnum::Bottom: return {0, -1, 0};
    case CarDirectionEnum::Front: return {0, 0, 1};
    case CarDirectionEnum::Back: return {0, 0, -1};
    case CarDirectionEnum::None: break;
  }
  return {0, 0, 0};
}

struct Pose {
  const char* name;
  CarDirectionEnum up;  // the face turned towards the sky
  float tiltDegrees;    // then rolled this far about its heading
};

// Rotates the face's outward direction onto world up, rolls it, then turns the car about world
// up by `yaw`.
glm::quat Orientation(const Pose& pose, float yawDegrees) {
  const glm::vec3 out = Outward(pose.up);
  glm::quat toUp = glm::rotation(out, glm::vec3(0, 1, 0));
  if (pose.up == CarDirectionEnum::Bottom) toUp = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 0, 1));
  const glm::quat lean = glm::angleAxis(glm::radians(pose.tiltDegrees), glm::vec3(0, 0, 1));
  const glm::quat yaw = glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0));
  return yaw * lean * toUp;
}

struct Reading {
  bool facesCamera;  // the camera looks at the label's readable side
  bool notMirrored;  // on screen its right and up make a right-handed pair
  float upright;     // its up on screen: 1 straight up, 0 sideways, -1 upside down
};

Reading Read(const runtime::Camera& camera, const runtime::Transform& label) {
  const glm::vec3 p = label.position();
  const glm::vec2 s0(camera.WorldToScreenPoint(p));
  const glm::vec2 r = glm::vec2(camera.WorldToScreenPoint(p + label.right() * 0.2f)) - s0;
  const glm::vec2 u = glm::vec2(camera.WorldToScreenPoint(p + label.up() * 0.2f)) - s0;
  Reading out;
  out.facesCamera = glm::dot(label.forward(), p - camera.transform().position()) > 0;
  out.notMirrored = r.x * u.y - r.y * u.x > 0;
  out.upright = glm::length(u) > 1e-4f ? u.y / glm::length(u) : 0;
  return out;
}

// The car's mesh vertices, in the space of a face node.
std::vector<glm::vec3> MeshInFace(EnemyCar& car, runtime::Transform& face) {
  std::vector<glm::vec3> out;
  runtime::Transform* body = car.transform().Find("car");
  if (!body) return out;
  auto* renderer = body->gameObject().GetComponent<runtime::MeshRenderer>();
  if (!renderer || !renderer->mesh()) return out;
  const glm::mat4 toFace = face.worldToLocalMatrix() * body->localToWorldMatrix();
  for (const glm::vec3& v : renderer->mesh()->vertices()) out.push_back(glm::vec3(toFace * glm::vec4(v, 1.0f)));
  return out;
}

const Pose kPoses[] = {
    {"on its wheels", CarDirectionEnum::Top, 0},
    {"on its wheels, leaning", CarDirectionEnum::Top, 25},
    {"on its right side", CarDirectionEnum::Left, 0},
    {"on its right side, leaning", CarDirectionEnum::Left, -20},
    {"on its left side", CarDirectionEnum::Right, 0},
    {"on its left side, leaning", CarDirectionEnum::Right, 20},
    {"on its roof", CarDirectionEnum::Bottom, 0},
    {"on its roof, leaning", CarDirectionEnum::Bottom, 15},
    {"on its tail", CarDirectionEnum::Front, 0},
    {"on its nose", CarDirectionEnum::Back, 0},
};
// Headings all round, none exactly across the street (where a flat label reads sideways either way).
const float kYaws[] = {0, 35, 70, 110, 145, 180, 215, 250, 290, 325};

TEST(CarLabels, WhicheverWayACarLies_TheLabelOfTheFaceTurnedUpShows_AndReadsUprightFromTheCamera) {
  BoardWorld world;
  ASSERT_TRUE(world.built());
  world.ClearStreet();
  const runtime::Camera& camera = *world.game().GameCamera;
  // A car of every skin would be the same labels; two numbers show that the choice is per car.
  for (int32_t number : {16, 1024}) {
    EnemyCar* car = world.Car(number, {0.0f, 14.0f});
    ASSERT_NE(car, nullptr);
    car->gameObject().GetComponent<runtime::Rigidbody>()->SetKinematic(true);
    auto* labels = car->gameObject().GetComponent<EnemyCarNum>();
    ASSERT_NE(labels, nullptr);
    for (const Pose& pose : kPoses)
      for (float yaw : kYaws) {
        SCOPED_TRACE(std::string(pose.name) + ", heading " + std::to_string(static_cast<int>(yaw)) + ", number " +
                     std::to_string(number));
        car->transform().SetPositionAndRotation({0.0f, 1.5f, 14.0f}, Orientation(pose, yaw));
        world.Frames(1);
        ASSERT_EQ(labels->HighestFace(), pose.up);
        for (int f = 0; f < 6; ++f) {
          const auto face = static_cast<CarDirectionEnum>(f);
          runtime::TextMesh* label = labels->Label(face);
          runtime::Transform* plate = labels->Plate(face);
          ASSERT_NE(label, nullptr);
          ASSERT_NE(plate, nullptr);
          EXPECT_EQ(label->gameObject().activeInHierarchy(), face == pose.up) << GameLogic::CarDirectionName(face);
          EXPECT_EQ(plate->gameObject().activeInHierarchy(), face == pose.up) << GameLogic::CarDirectionName(face);
        }
        runtime::TextMesh* shown = labels->Label(pose.up);
        EXPECT_EQ(shown->text, std::to_string(number));
        const Reading r = Read(camera, shown->transform());
        EXPECT_TRUE(r.facesCamera);
        EXPECT_TRUE(r.notMirrored);
        // Upright, not sideways: a label on a car on its side runs across the side, so an 8
        // still reads as an 8. (A face seen almost edge-on reads no way well; it is only never
        // upside down.)
        const glm::vec3 sight = glm::normalize(shown->transform().position() - camera.transform().position());
        const bool edgeOn = std::abs(glm::dot(shown->transform().forward(), sight)) < 0.17f;
        EXPECT_GT(r.upright, edgeOn ? 0.1f : 0.5f);
        // And it still fits its plate, measured along its own width and height.
        runtime::Transform* plate = labels->Plate(pose.up);
        const glm::quat inFace = shown->transform().localRotation();
        const glm::vec3 across = inFace * glm::vec3(1, 0, 0), along = inFace * glm::vec3(0, 1, 0);
        const glm::vec3 p = plate->localScale();
        const float plateWidth = std::abs(across.x) * p.x + std::abs(across.y) * p.y;
        const float plateHeight = std::abs(along.x) * p.x + std::abs(along.y) * p.y;
        runtime::TextRequest request;
        request.text = shown->text;
        request.sizePx = shown->fontSize;
        const float width = runtime::TextEngine::Current().Measure(request).x * shown->characterSize /
                            static_cast<float>(shown->fontSize) * shown->transform().localScale().x;
        EXPECT_LE(width, plateWidth * 0.9f);
        EXPECT_LE(shown->characterSize * 0.72f, plateHeight * 0.9f);
      }
    runtime::DestroyImmediate(&car->gameObject());
  }
}

TEST(CarLabels, NothingOfTheCarStandsInFrontOfAnyPlate_OnEverySkin) {
  for (int skin = 1; skin <= 8; ++skin) {
    boardtest::BoardOptions o;
    o.record = [skin](UserData& r) { r.CarId = skin; };
    BoardWorld world(o);
    ASSERT_TRUE(world.built());
    EnemyCar* car = world.Car(64, {0.0f, 14.0f});
    ASSERT_NE(car, nullptr);
    auto* labels = car->gameObject().GetComponent<EnemyCarNum>();
    for (int f = 0; f < 6; ++f) {
      const auto face = static_cast<CarDirectionEnum>(f);
      SCOPED_TRACE("skin " + std::to_string(skin) + ", face " + GameLogic::CarDirectionName(face));
      runtime::Transform* plate = labels->Plate(face);
      ASSERT_NE(plate, nullptr);
      runtime::Transform& faceNode = *plate->parent();
      // The face node looks into the car: its label is at z 0 and the plate just behind it, so
      // every vertex of the car within the plate's outline lies further in than the plate.
      const glm::vec3 size = plate->localScale();
      float outermost = INFINITY;
      for (const glm::vec3& v : MeshInFace(*car, faceNode)) {
        outermost = std::min(outermost, v.z);
        if (std::abs(v.x) > size.x * 0.5f || std::abs(v.y) > size.y * 0.5f) continue;
        EXPECT_GT(v.z, 0.008f) << "vertex " << v.x << ", " << v.y << ", " << v.z;
      }
      // The plate lies on the car, not in the air beside it.
      EXPECT_LT(outermost, 0.07f);
    }
  }
}

// Every number of the ladder, measured with the game's own font, stays inside the plate of every
// face, and no number is made smaller than it needs to be.
TEST(CarLabels, EveryNumberFitsThePlateOfEveryFace_MeasuredWithTheGamesFont) {
  auto engine = runtime::MakeTtfTextEngine();
  if (!engine) QUARO_MISSING_PART("no font for the text engine");
  runtime::TextEngine::SetCurrent(std::move(engine));
  struct Restore {
    ~Restore() { runtime::TextEngine::SetCurrent(nullptr); }
  } restore;
  BoardWorld world;
  ASSERT_TRUE(world.built());
  world.ClearStreet();
  float roofOfFour = 0, roofOf2048 = 0;
  for (int32_t number : GameLogic::kCarNumberLadder) {
    EnemyCar* car = world.Car(number, {0.0f, 14.0f});
    ASSERT_NE(car, nullptr);
    auto* labels = car->gameObject().GetComponent<EnemyCarNum>();
    for (int f = 0; f < 6; ++f) {
      const auto face = static_cast<CarDirectionEnum>(f);
      SCOPED_TRACE(std::to_string(number) + " on face " + GameLogic::CarDirectionName(face));
      runtime::TextMesh* label = labels->Label(face);
      runtime::Transform* plate = labels->Plate(face);
      ASSERT_NE(label, nullptr);
      ASSERT_NE(plate, nullptr);
      ASSERT_EQ(label->text, std::to_string(number));
      runtime::TextRequest request;
      request.text = label->text;
      request.sizePx = label->fontSize;
      const glm::vec2 px = runtime::TextEngine::Current().Measure(request);
      const float narrow = label->transform().localScale().x;
      EXPECT_GE(narrow, 0.6f);  // digits are set narrower, never squashed past reading
      EXPECT_LE(narrow, 1.0f);
      const float width = px.x * label->characterSize / static_cast<float>(label->fontSize) * narrow;
      const float digitHeight = label->characterSize * 0.72f;
      EXPECT_LE(width, plate->localScale().x * 0.9f);
      EXPECT_LE(digitHeight, plate->localScale().y * 0.9f);
      // Fitted to the width only when the height would allow more.
      EXPECT_TRUE(width >= plate->localScale().x * 0.8f || digitHeight >= plate->localScale().y * 0.8f)
          << "width " << width << " of " << plate->localScale().x << ", height " << digitHeight << " of "
          << plate->localScale().y;
      if (face == CarDirectionEnum::Top) (number == 4 ? roofOfFour : roofOf2048) = label->characterSize;
    }
    runtime::DestroyImmediate(&car->gameObject());
  }
  // Four digits on the roof stay half as tall as one or more: still read from the far end.
  EXPECT_GE(roofOf2048, roofOfFour * 0.5f);
}

}  // namespace
