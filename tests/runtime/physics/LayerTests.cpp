// The layer collision matrix and the settings file that sets it.
#include "runtime/physics/PhysicsSettings.h"
#include "tests/runtime/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

using runtime::GameObject;
using runtime::Layers;
using runtime::Physics;
using runtime::PhysicsSettings;
using runtime::Rigidbody;

using LayerTest = PhysicsTest;

// Layers are keyed by number, and an ignore pair may give either a name or a number: the 9 in the
// second pair means control_area. Several tests below use the raw numbers 8 to 11, so renumbering
// here breaks them.
constexpr const char* kBoardSettings = R"({
  "gravity": [0, -9.81, 0],
  "layers": { "8": "cars", "9": "control_area", "10": "hero_car", "11": "rush_car" },
  "ignore": [ ["hero_car", "control_area"], ["rush_car", 9] ]
})";

TEST_F(LayerTest, Settings_NameLayersAndSetTheMatrix) {
  auto result = PhysicsSettings::Parse(kBoardSettings);
  ASSERT_TRUE(result) << result.error;
  result.settings->Apply();
  EXPECT_EQ(Layers::NameToLayer("cars"), 8);
  EXPECT_EQ(Layers::LayerToName(10), "hero_car");
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(10, 9));
  // The file lists this pair with hero_car first; asking in the other order must give the same
  // answer, because the matrix is symmetric.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 10));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(11, 9));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(8, 9));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(10, 8));
  // Both ignore pairs clear a bit in layer 9's mask, bits 10 and 11, which gives 0xFFFFF3FF. Bit 9
  // stays set, so the layer still collides with itself.
  EXPECT_EQ(Physics::CollisionMask(9), ~((1u << 10) | (1u << 11)));
  // Applying again replaces the whole matrix rather than adding to it.
  auto plain = PhysicsSettings::Parse(R"({"gravity": [0, -5, 0]})");
  ASSERT_TRUE(plain);
  plain.settings->Apply();
  // The second file has no "ignore" list, so the pair the first file switched off must collide
  // again.
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(10, 9));
  EXPECT_EQ(Physics::gravity(), glm::vec3(0, -5, 0));
}

TEST_F(LayerTest, Settings_BadFilesAreRefusedWithTheReason) {
  struct Case {
    const char* json;
    const char* reason;
  } cases[] = {
      {"{", "not valid JSON"},
      {"[]", "expected an object"},
      {R"({"layer": {}})", "unknown key \"layer\""},
      {R"({"gravity": [0, -9.81]})", "\"gravity\" must be [x, y, z]"},
      {R"({"gravity": [0, "down", 0]})", "\"gravity\" must be [x, y, z]"},
      {R"({"layers": {"32": "cars"}})", "not a number from 0 to 31"},
      {R"({"layers": {"-1": "cars"}})", "not a number from 0 to 31"},
      {R"({"layers": {"8": ""}})", "needs a non-empty name"},
      {R"({"layers": {"8": "cars", "9": "cars"}})", "given to two layers"},
      {R"({"ignore": [["Default", "nowhere"]]})", "unknown layer \"nowhere\""},
      {R"({"ignore": [[8]]})", "pair of layers"},
      {R"({"ignore": [[8, 40]]})", "out of range"},
      {R"({"ignore": "cars"})", "list of layer pairs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    auto result = PhysicsSettings::Parse(c.json);
    // Apply is never called in this test, so the layer check after the loop shows that Parse
    // itself leaves the global names alone, even for the input that names layer 8 "cars" before
    // its duplicate is found.
    EXPECT_FALSE(result);
    // The reason is looked for as a part of the message, so the message may carry more detail
    // around it.
    EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
  }
  // A refused file changed nothing.
  EXPECT_EQ(Layers::NameToLayer("cars"), -1);
}

TEST_F(LayerTest, Matrix_HeroPassesTheControlAreaWallThatStopsACar) {
  auto settings = PhysicsSettings::Parse(kBoardSettings);
  ASSERT_TRUE(settings);
  settings.settings->Apply();
  GameObject* wall = Box("collider_block_front", {0, 0.5f, 0}, {10, 1, 0.2f});
  wall->SetLayer(Layers::NameToLayer("control_area"));
  Rigidbody* enemy = BodyBox("enemy", {-2, 0.5f, -3}, glm::vec3(0.8f));
  Rigidbody* hero = BodyBox("hero", {2, 0.5f, -3}, glm::vec3(0.8f));
  enemy->gameObject().SetLayer(Layers::NameToLayer("cars"));
  hero->gameObject().SetLayer(Layers::NameToLayer("hero_car"));
  for (Rigidbody* b : {enemy, hero}) {
    // There is no ground in this scene; with gravity on, both bodies would drop below the wall
    // before reaching it.
    b->SetUseGravity(false);
    b->SetVelocity({0, 0, 4});
  }
  // The log sits on the wall, so one list hears about both cars. It must be attached before the
  // steps, or the first contact would be missed.
  ContactLog& wallLog = Log(wall);
  // 100 steps are 2 s, so an unhindered body covers about 8 units, from z = -3 to about 5. The
  // wall's near face is at -0.1 and a car is 0.4 deep from its centre, so a stopped car meets it
  // at about z = -0.5.
  Steps(100);
  EXPECT_LT(enemy->position().z, 0.0f);
  EXPECT_GT(hero->position().z, 4.0f);
  // The car hit the wall (it may drift off it afterwards); the hero never touched it.
  ASSERT_FALSE(wallLog.events.empty());
  EXPECT_EQ(wallLog.events[0], "enter enemy");
  for (auto& e : wallLog.events) EXPECT_EQ(e.find("hero"), std::string::npos) << e;
}

TEST_F(LayerTest, Matrix_IgnoredLayersReportNoTriggers) {
  // The matrix works on layer numbers, so layers 12 and 13 need no names here.
  Physics::IgnoreLayerCollision(12, 13);
  runtime::BoxCollider* zone = Trigger("zone", {0, 0, 0}, glm::vec3(4));
  zone->gameObject().SetLayer(12);
  // The box starts right inside the zone. Nothing has to move for the overlap to exist, so only
  // the matrix keeps the log empty.
  Rigidbody* box = BodyBox("box", {0, 0, 0});
  box->SetUseGravity(false);
  box->gameObject().SetLayer(13);
  ContactLog& log = Log(&zone->gameObject());
  Steps(5);
  EXPECT_TRUE(log.events.empty());
  // A layer set at run time takes effect at the next step.
  box->gameObject().SetLayer(0);
  Steps(1);
  EXPECT_EQ(log.events, (std::vector<std::string>{"trigger-enter box"}));
  // And a matrix change too: the pair ends.
  Physics::IgnoreLayerCollision(12, 0);
  // The box has not moved and still overlaps the zone, so the exit comes from the matrix alone.
  Steps(1);
  EXPECT_EQ(log.events, (std::vector<std::string>{"trigger-enter box", "trigger-exit box"}));
}

TEST_F(LayerTest, LayerChangedWhileTouching_WallStopsTheFormerHero) {
  auto settings = PhysicsSettings::Parse(kBoardSettings);
  ASSERT_TRUE(settings);
  settings.settings->Apply();
  GameObject* wall = Box("wall", {0, 0.5f, 0}, {10, 1, 0.2f});
  wall->SetLayer(9);
  Rigidbody* hero = BodyBox("hero", {0, 0.5f, -3}, glm::vec3(0.8f));
  hero->SetUseGravity(false);
  hero->gameObject().SetLayer(10);
  hero->SetVelocity({0, 0, 4});
  Steps(100);
  // The first leg has to end beyond the wall, or the return leg would prove nothing: unhindered,
  // the hero gets from -3 to about 5.
  ASSERT_GT(hero->position().z, 2.0f);
  // Now an ordinary car, it comes back and is stopped from the other side.
  hero->gameObject().SetLayer(8);
  hero->SetVelocity({0, 0, -4});
  // Without the wall, 2 s at speed 4 would bring it back to about z = -3. The wall's far face at
  // 0.1 stops its centre near 0.5, hence the check for a positive z.
  Steps(100);
  EXPECT_GT(hero->position().z, 0.0f);
}

}  // namespace
}  // namespace physicstest
