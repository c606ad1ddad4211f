// The world as a whole: determinism, bad input, content, placement of compound bodies.
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/runtime/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

using runtime::BoxCollider;
using runtime::GameObject;
using runtime::Rigidbody;

using WorldTest = PhysicsTest;

// A board in small: a ground with four walls, a pile of cars dropped on it, a push mid-way.
std::vector<float> RunPile() {
  // Each run builds its own scene rather than using the fixture's, so the second run inherits no
  // bodies or contacts from the first.
  runtime::Scene scene;
  auto box = [&](const char* name, glm::vec3 p, glm::vec3 s) {
    GameObject* go = scene.CreateGameObject(name);
    go->transform().SetLocalPosition(p);
    go->AddComponent<BoxCollider>().SetSize(s);
    return go;
  };
  box("ground", {0, -0.5f, 0}, {8, 1, 20});
  box("left", {-4, 1, 0}, {0.2f, 2, 20});
  box("right", {4, 1, 0}, {0.2f, 2, 20});
  box("front", {0, 1, -10}, {8, 2, 0.2f});
  box("back", {0, 1, 10}, {8, 2, 0.2f});
  std::vector<Rigidbody*> cars;
  for (int i = 0; i < 24; ++i) {
    // Four columns and six rows, with z cycling through three offsets. The integer division picks
    // the row: car 5 gets x = 1 * 1.5 - 2.25 = -0.75, y = 0.5 + 1 * 0.9 = 1.4 and z = 2 * 0.7 =
    // 1.4.
    GameObject* car = box("enemy_", {(i % 4) * 1.5f - 2.25f, 0.5f + (i / 4) * 0.9f, (i % 3) * 0.7f},
                          {1, 0.6f, 2});
    // Each car is turned 17 degrees further than the last, so the boxes meet at many angles
    // instead of stacking face to face.
    car->transform().SetLocalEulerAngles({0, i * 17.0f, 0});
    GameObject* body = scene.CreateGameObject("car_body", car);
    body->transform().SetLocalPosition({0, 0.45f, 0});
    body->AddComponent<BoxCollider>().SetSize({0.8f, 0.3f, 1.2f});
    auto& trigger = car->AddComponent<BoxCollider>();
    trigger.SetTrigger(true);
    trigger.SetSize({1.1f, 0.7f, 2.1f});
    auto& rb = car->AddComponent<Rigidbody>();
    rb.SetMass(500);
    cars.push_back(&rb);
  }
  for (int frame = 0; frame < 150; ++frame) {
    // Frame 60 is one second in, when the cars have had time to fall on each other. All of them
    // are pushed in the same frame, before it runs.
    if (frame == 60)
      for (Rigidbody* rb : cars) rb->AddExplosionForce(2000000, {0, 0, 0}, 10, 3);
    scene.RunFrame(1.0f / 60.0f);  // frames and fixed steps do not line up, as in the game
  }
  std::vector<float> out;
  for (Rigidbody* rb : cars) {
    glm::vec3 p = rb->position();
    glm::quat q = rb->rotation();
    // Seven floats per car, position first. The scatter check in the test below steps through the
    // result by 7 and must follow any change here.
    out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  return out;
}

TEST_F(WorldTest, Determinism_TwoRunsOfOneScenarioGiveIdenticalPositions) {
  std::vector<float> first = RunPile();
  std::vector<float> second = RunPile();
  ASSERT_EQ(first.size(), second.size());
  // The bytes are compared, with no tolerance: even 0.0 against -0.0 would fail. The size check
  // above must stay an ASSERT, since memcmp reads the first run's length from both buffers.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  // And something happened: the push scattered the pile.
  float spread = 0;
  // Index i is the start of a car's seven values, so i + 2 is its z.
  for (size_t i = 0; i < first.size(); i += 7) spread = std::max(spread, std::abs(first[i + 2]));
  EXPECT_GT(spread, 1.0f);
}

TEST_F(WorldTest, BadMass_OneErrorAndTheMassStays) {
  Rigidbody* body = BodyBox("body", {0, 5, 0}, glm::vec3(1), 3.0f);
  // NaN is listed because it fails every ordered comparison, so a plain "mass <= 0" check would
  // let it through.
  for (float bad : {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(bad);
    // A new capture for each value, so the count of one holds for each call and not for the loop
    // as a whole.
    runtime::Log::Capture capture;
    body->SetMass(bad);
    EXPECT_EQ(capture.Count(runtime::LogLevel::Error), 1u);
    EXPECT_TRUE(capture.Contains("'body'"));
    EXPECT_EQ(body->mass(), 3.0f);
  }
  Steps(10);
  EXPECT_LT(body->position().y, 5.0f);  // the world goes on
  // The mass in use is still 3 kg: an impulse of 3 gives 1 m/s.
  body->SetUseGravity(false);
  body->SetVelocity({0, 0, 0});
  body->AddForce({3, 0, 0}, runtime::ForceMode::Impulse);
  Steps(1);
  EXPECT_NEAR(body->velocity().x, 1.0f, 1e-5f);
}

TEST_F(WorldTest, ZeroSizeBox_OneErrorAndAThinBoxThatStillCollides) {
  Ground();
  GameObject* shelf = scene.CreateGameObject("shelf");
  shelf->transform().SetLocalPosition({0, 2, 0});
  auto& shelfBox = shelf->AddComponent<BoxCollider>();
  {
    runtime::Log::Capture capture;
    // Only the zero side is replaced, by kMinSize; the two good sides are kept.
    shelfBox.SetSize({4, 0, 4});
    EXPECT_EQ(capture.Count(runtime::LogLevel::Error), 1u);
  }
  EXPECT_EQ(shelfBox.size(), glm::vec3(4, BoxCollider::kMinSize, 4));
  {
    runtime::Log::Capture capture;
    // A negative side is reported too, but its magnitude is used: -4 becomes 4.
    shelfBox.SetSize({-4, 0.1f, 4});
    EXPECT_EQ(capture.Count(runtime::LogLevel::Error), 1u);
    EXPECT_EQ(shelfBox.size(), glm::vec3(4, 0.1f, 4));
  }
  Rigidbody* box = BodyBox("box", {0, 3, 0}, glm::vec3(0.5f));
  // The box has 0.7 to fall, which takes about 0.4 s of these 1.2 s. Had it gone through the thin
  // shelf, the ground would hold it at 0.25 instead of 2.3.
  Steps(60);
  EXPECT_NEAR(box->position().y, 2.05f + 0.25f, 0.03f);  // resting on the shelf
}

TEST_F(WorldTest, NotANumberPosition_OneErrorTheBodyStaysAndTheWorldSteps) {
  Rigidbody* body = BodyBox("body", {0, 10, 0});
  Rigidbody* other = BodyBox("other", {5, 10, 0});
  Steps(10);
  glm::vec3 before = body->position();
  float nan = std::numeric_limits<float>::quiet_NaN();
  // This capture lives to the end of the test, so the counts below are running totals: 2, still 2,
  // then 3.
  runtime::Log::Capture capture;
  body->transform().SetPosition({nan, 0, 0});
  body->AddForce({nan, 0, 0});
  Steps(1);
  // One error for the position and one for the force; neither value may reach the simulation.
  EXPECT_EQ(capture.Count(runtime::LogLevel::Error), 2u);
  EXPECT_TRUE(std::isfinite(body->position().x));
  // The body goes on falling from its last good place. After ten steps it moves at about 2 m/s, so
  // one step takes it down by roughly 0.04, well within the 0.1 allowed.
  EXPECT_LE(body->position().y, before.y);
  EXPECT_NEAR(body->position().y, before.y, 0.1f);
  Steps(10);
  // The bad values are reported once, not again on every step.
  EXPECT_EQ(capture.Count(runtime::LogLevel::Error), 2u);
  // Falling at the usual pace shows that the velocity, too, was left free of NaN.
  EXPECT_LT(body->position().y, before.y - 0.2f);
  EXPECT_LT(other->position().y, before.y);
  // A static collider given a bad place keeps its old one.
  GameObject* wall = Box("wall", {0, 0, 20});
  // This step lets the world take in the wall at its good place before the bad one is set.
  Steps(1);
  wall->transform().SetPosition({0, nan, 20});
  runtime::RaycastHit hit;
  // No step comes between the bad position and this ray. The wall still stands at z = 20, its near
  // face at 19.5, and by the time the query returns the third error is logged.
  EXPECT_TRUE(runtime::Physics::Raycast(runtime::Ray({0, 0, 15}, {0, 0, 1}), hit));
  EXPECT_EQ(capture.Count(runtime::LogLevel::Error), 3u);
}

TEST_F(WorldTest, CompoundBody_RestsOnItsLowestBoxWhateverTheCentreAndScale) {
  Ground();
  GameObject* car = scene.CreateGameObject("car");
  car->transform().SetLocalPosition({0, 3, 0});
  car->transform().SetLocalScale(glm::vec3(1.18f));
  auto& root = car->AddComponent<BoxCollider>();
  root.SetSize({1, 0.6f, 2});
  root.SetCenter({0, 0.3f, 0});
  GameObject* top = Box("car_body", {0, 0.8f, 0}, {0.8f, 0.4f, 1.2f}, car);
  car->AddComponent<Rigidbody>();
  Steps(150);
  // The lower box spans y 0 to 0.6 in the car's own space, so its underside is at the node's
  // origin. Scaling does not move that point, and the car rests with its origin at 0.
  EXPECT_NEAR(car->transform().position().y, 0.0f, 0.02f);
  EXPECT_NEAR(glm::angle(car->transform().rotation()), 0.0f, 1e-3f);
  // The mass centre lies between the two boxes, inside the lower one, scaled with the car.
  glm::vec3 com = car->GetComponent<Rigidbody>()->worldCenterOfMass();
  // Even density would put the centre at (1.2 * 0.3 + 0.384 * 0.8) / 1.584 = 0.42, or 0.50 scaled,
  // between the limits of 0.354 and 0.708.
  EXPECT_GT(com.y, 0.3f * 1.18f);
  EXPECT_LT(com.y, 0.6f * 1.18f);
  EXPECT_NEAR(top->GetComponent<BoxCollider>()->bounds().min().y, 0.6f * 1.18f, 0.03f);
}

TEST_F(WorldTest, ColliderAddedBelowABody_JoinsIt) {
  Ground();
  Rigidbody* body = BodyBox("body", {0, 3, 0});
  // The body is already in the simulation after this step, so the leg has to join a live body
  // rather than be there when it is built.
  Steps(1);
  // A child with a low box: the body now rests on it.
  Box("leg", {0, -1, 0}, glm::vec3(0.5f), &body->gameObject());
  Steps(150);
  // The leg's underside is 1 + 0.25 below the body's origin, lower than the body's own box at 0.5,
  // so the body comes to rest at 1.25.
  EXPECT_NEAR(body->position().y, 1.25f, 0.03f);
  // Without its body it is a static box where it stands.
  GameObject* leg = body->transform().Find("leg") ? &body->transform().Find("leg")->gameObject() : nullptr;
  ASSERT_NE(leg, nullptr);
  // Only the Rigidbody component goes; its node and the leg below it remain. The body pointer must
  // not be used after this line.
  runtime::DestroyImmediate(body);
  Steps(60);
  // The leg stood at 1.25 - 1 = 0.25 and is still there after 60 steps, so it neither fell nor
  // moved.
  EXPECT_NEAR(leg->transform().position().y, 0.25f, 0.03f);
  EXPECT_EQ(leg->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
  EXPECT_EQ(system().BodyCount(), 0u);
}

TEST_F(WorldTest, Template_ReadsTheFieldsAndCopiesKeepThem) {
  const char* json = R"({
    "name": "enemy_car", "position": [0, 1, 0],
    "components": [
      { "type": "Rigidbody", "mass": 500, "useGravity": false, "freezeRotation": true, "drag": 0.5 },
      { "type": "BoxCollider", "center": [0, 0.3, 0], "size": [1, 0.6, 2] },
      { "type": "BoxCollider", "size": [1.1, 0.7, 2.1], "isTrigger": true } ],
    "children": [ { "name": "car_body",
      "components": [ { "type": "BoxCollider", "size": [0.8, 0.4, 1.2] } ] } ] })";
  auto tmpl = runtime::ParseTemplate(json, "test");
  ASSERT_NE(tmpl, nullptr);
  GameObject* car = runtime::Instantiate(*tmpl);
  ASSERT_NE(car, nullptr);
  // The second copy is made from the live object, not the template, so the loop checks that the
  // fields survive both ways of instantiating.
  GameObject* copy = runtime::Instantiate(*car);
  for (GameObject* go : {car, copy}) {
    auto* rb = go->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_EQ(rb->mass(), 500.0f);
    EXPECT_FALSE(rb->useGravity());
    EXPECT_TRUE(rb->freezeRotation());
    EXPECT_EQ(rb->drag(), 0.5f);
    auto boxes = go->GetComponents<BoxCollider>();
    // The order follows the template: the solid box is first and the trigger second, which the
    // index checks below depend on.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0]->center(), glm::vec3(0, 0.3f, 0));
    EXPECT_FALSE(boxes[0]->isTrigger());
    EXPECT_TRUE(boxes[1]->isTrigger());
    // The child's box must belong to the body of its own root. In the copy, a link still pointing
    // at the first car's body would fail here.
    EXPECT_EQ(go->transform().Find("car_body")->gameObject().GetComponent<BoxCollider>()->attachedRigidbody(), rb);
  }
  EXPECT_NE(runtime::DumpObject(*car).find("\"freezeRotation\": true"), std::string::npos);
  Steps(5);
  EXPECT_EQ(system().BodyCount(), 2u);
  // Two cars with three boxes each; the parsed template adds no bodies or colliders of its own.
  EXPECT_EQ(system().ColliderCount(), 6u);
}

}  // namespace
}  // namespace physicstest
