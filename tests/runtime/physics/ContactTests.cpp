// Contact and trigger notifications: when they come, to whom, and what they carry.
#include <algorithm>

#include "tests/runtime/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

using runtime::BoxCollider;
using runtime::GameObject;
using runtime::Rigidbody;

// Drives its body forward every frame, as the hero car does.
class Pusher : public runtime::Component {
public:
  glm::vec3 force{0};
  void Update() override { GetComponent<Rigidbody>()->AddForce(force); }
};

using ContactTest = PhysicsTest;

TEST_F(ContactTest, Trigger_BodyPassesThrough_NeverPushedAndEnterThenExitOnce) {
  BoxCollider* gate = Trigger("gate", {0, 1, 0}, {4, 4, 0.5f});
  Rigidbody* ball = BodyBox("ball", {0, 1, -5}, glm::vec3(0.5f));
  ball->SetUseGravity(false);
  ball->SetVelocity({0, 0, 5});
  ContactLog& gateLog = Log(&gate->gameObject());
  ContactLog& ballLog = Log(&ball->gameObject());

  Steps(50);  // 1 s: the ball is inside the gate
  EXPECT_EQ(gateLog.events, (std::vector<std::string>{"trigger-enter ball"}));
  Steps(50);  // 2 s: the ball has left it
  EXPECT_EQ(gateLog.events, (std::vector<std::string>{"trigger-enter ball", "trigger-exit ball"}));
  EXPECT_EQ(ballLog.events, (std::vector<std::string>{"trigger-enter gate", "trigger-exit gate"}));
  // Not pushed: the velocity is untouched and the ball went straight on.
  EXPECT_EQ(ball->velocity(), glm::vec3(0, 0, 5));
  EXPECT_NEAR(ball->position().z, 5.0f, 1e-3f);
  EXPECT_FLOAT_EQ(ball->position().x, 0.0f);
}

TEST_F(ContactTest, TwoCarsTouch_ExactlyOneEnterOnEachSide) {
  Ground();
  Rigidbody* a = Car("enemy_a", {0, 0, -2});
  Rigidbody* b = Car("enemy_b", {0, 0, 1});
  Steps(10);  // settle on the ground
  ContactLog& logA = Log(&a->gameObject());
  ContactLog& logB = Log(&b->gameObject());
  ContactLog& bodyA = Log(&a->transform().Find("car_body")->gameObject());
  // A keeps pushing B along the street, so they stay touching with several boxes at once.
  a->gameObject().AddComponent<Pusher>().force = {0, 0, 30};
  Steps(100);

  EXPECT_EQ(logA.Count("enter enemy_b"), 1);
  EXPECT_EQ(logB.Count("enter enemy_a"), 1);
  EXPECT_EQ(logA.Count("exit enemy_b"), 0);
  // The child box that touched was told too, once.
  EXPECT_EQ(bodyA.Count("enter enemy_b"), 1);
  // B was pushed along: the contact was solid.
  EXPECT_GT(b->position().z, 1.5f);
  // The collision names the other car's body and one of its colliders.
  ASSERT_FALSE(logA.enters.empty());
  const runtime::Collision* withB = nullptr;
  for (auto& c : logA.enters)
    if (c.gameObject() == &b->gameObject()) withB = &c;
  ASSERT_NE(withB, nullptr);
  EXPECT_EQ(withB->rigidbody.Get(), b);
  ASSERT_NE(withB->collider.Get(), nullptr);
  EXPECT_EQ(withB->collider->attachedRigidbody(), b);
  ASSERT_FALSE(withB->contacts.empty());
  // Both of A's solid boxes touched B, and still it was one contact.
  std::vector<runtime::Collider*> touching;
  for (auto& p : withB->contacts)
    if (std::find(touching.begin(), touching.end(), p.thisCollider.Get()) == touching.end())
      touching.push_back(p.thisCollider.Get());
  EXPECT_EQ(touching.size(), 2u);
  // Seen from A (behind), the normal points back from B towards A, and A was the faster one.
  EXPECT_LT(withB->contacts[0].normal.z, -0.5f);
  EXPECT_GT(withB->relativeVelocity.z, 0.0f);
}

TEST_F(ContactTest, ChildCollider_ContactReachesTheBodysNode) {
  GameObject* ground = Ground();
  GameObject* car = scene.CreateGameObject("car");
  car->transform().SetLocalPosition({0, 2, 0});
  auto& rb = car->AddComponent<Rigidbody>();
  GameObject* body = Box("car_body", {0, 0.25f, 0}, {1, 0.5f, 2}, car);
  ContactLog& carLog = Log(car);
  ContactLog& bodyLog = Log(body);
  ContactLog& groundLog = Log(ground);

  Steps(100);
  EXPECT_EQ(carLog.events, (std::vector<std::string>{"enter ground"}));
  EXPECT_EQ(bodyLog.events, (std::vector<std::string>{"enter ground"}));
  ASSERT_EQ(groundLog.enters.size(), 1u);
  const runtime::Collision& seen = groundLog.enters[0];
  EXPECT_EQ(seen.rigidbody.Get(), &rb);
  EXPECT_EQ(seen.collider.Get(), body->GetComponent<BoxCollider>());
  EXPECT_EQ(seen.gameObject(), car);
  // The child box moved with the body and rests on the ground: the car's node sits on y = 0.
  EXPECT_NEAR(car->transform().position().y, 0.0f, 0.02f);
  EXPECT_EQ(body->transform().localPosition(), glm::vec3(0, 0.25f, 0));
}

TEST_F(ContactTest, DeactivatedCollider_SendsExitsAtOnceWithALiveReference) {
  BoxCollider* zone = Trigger("zone", {0, 0, 0}, glm::vec3(4));
  Rigidbody* box = BodyBox("box", {0, 0, 0});
  box->SetUseGravity(false);
  // Records the name of the collider the exit names, read inside the call.
  struct ExitReader : runtime::Component {
    std::vector<std::string> exits;
    void OnTriggerExit(runtime::Collider& other) override { exits.push_back(other.gameObject().name()); }
  };
  auto& reader = zone->gameObject().AddComponent<ExitReader>();
  ContactLog& zoneLog = Log(&zone->gameObject());
  Steps(2);
  ASSERT_EQ(zoneLog.events, (std::vector<std::string>{"trigger-enter box"}));

  box->gameObject().SetActive(false);
  // Sent during SetActive, not a step later.
  EXPECT_EQ(zoneLog.events, (std::vector<std::string>{"trigger-enter box", "trigger-exit box"}));
  EXPECT_EQ(reader.exits, (std::vector<std::string>{"box"}));
  Steps(2);
  EXPECT_EQ(zoneLog.events.size(), 2u);

  box->gameObject().SetActive(true);
  Steps(2);
  EXPECT_EQ(zoneLog.Count("trigger-enter box"), 2);

  runtime::Destroy(&box->gameObject());
  Steps(3);
  EXPECT_EQ(zoneLog.Count("trigger-exit box"), 2);
  EXPECT_EQ(reader.exits, (std::vector<std::string>{"box", "box"}));
  EXPECT_EQ(system().BodyCount(), 0u);
  EXPECT_EQ(system().TouchingPairCount(), 0u);
}

// Counts exits into a list that outlives the scene.
std::vector<std::string>& ClosingExits() {
  static std::vector<std::string> exits;
  return exits;
}
struct ExitCounter : runtime::Component {
  void OnTriggerExit(runtime::Collider& other) override { ClosingExits().push_back(other.gameObject().name()); }
  void OnCollisionExit(const runtime::Collision&) override { ClosingExits().push_back("contact"); }
};

TEST_F(ContactTest, ClosingScene_SendsNoExits) {
  ClosingExits().clear();
  {
    runtime::Scene closing;
    GameObject* zone = closing.CreateGameObject("zone");
    zone->AddComponent<BoxCollider>().SetSize(glm::vec3(4));
    zone->GetComponent<BoxCollider>()->SetTrigger(true);
    zone->AddComponent<ExitCounter>();
    GameObject* floor = closing.CreateGameObject("floor");
    floor->transform().SetLocalPosition({0, -1, 0});
    floor->AddComponent<BoxCollider>().SetSize({10, 1, 10});
    floor->AddComponent<ExitCounter>();
    GameObject* box = closing.CreateGameObject("box");
    box->AddComponent<BoxCollider>();
    box->AddComponent<Rigidbody>();
    box->AddComponent<ExitCounter>();
    for (int i = 0; i < 30; ++i) closing.RunFrame(0.02f);
    ASSERT_EQ(runtime::Physics::EnsureSystem(closing).TouchingPairCount(), 2u);
  }
  EXPECT_TRUE(ClosingExits().empty());
}

TEST_F(ContactTest, DestroyedBody_GroundHearsTheContactEnd) {
  GameObject* ground = Ground();
  Rigidbody* box = BodyBox("box", {0, 0.5f, 0});
  ContactLog& groundLog = Log(ground);
  Steps(10);
  ASSERT_EQ(groundLog.events, (std::vector<std::string>{"enter box"}));
  runtime::Destroy(&box->gameObject());
  Steps(1);
  EXPECT_EQ(groundLog.events, (std::vector<std::string>{"enter box", "exit box"}));
  Steps(5);
  EXPECT_EQ(groundLog.events.size(), 2u);
}

TEST_F(ContactTest, TriggerFlagSwitchedAtRunTime_BodyFallsThrough) {
  GameObject* floor = Box("floor", {0, -0.5f, 0}, {4, 1, 4});
  Rigidbody* box = BodyBox("box", {0, 0.5f, 0});
  ContactLog& log = Log(&box->gameObject());
  Steps(20);
  ASSERT_EQ(log.events, (std::vector<std::string>{"enter floor"}));
  float restingY = box->position().y;
  EXPECT_NEAR(restingY, 0.5f, 0.02f);

  floor->GetComponent<BoxCollider>()->SetTrigger(true);
  Steps(60);
  EXPECT_LT(box->position().y, -3.0f);
  EXPECT_EQ(log.events, (std::vector<std::string>{"enter floor", "exit floor", "trigger-enter floor",
                                                  "trigger-exit floor"}));
}

TEST_F(ContactTest, TriggerPairs_ReportOnlyWhenOneSideHasABody) {
  BoxCollider* a = Trigger("a", {0, 0, 0}, glm::vec3(2));
  BoxCollider* b = Trigger("b", {0.5f, 0, 0}, glm::vec3(2));
  ContactLog& logA = Log(&a->gameObject());
  ContactLog& logB = Log(&b->gameObject());
  Steps(5);
  EXPECT_TRUE(logA.events.empty());  // two static triggers: nothing
  EXPECT_TRUE(logB.events.empty());

  GameObject* mover = scene.CreateGameObject("mover");
  mover->transform().SetLocalPosition({0, 0, 0.5f});
  auto& t = mover->AddComponent<BoxCollider>();
  t.SetTrigger(true);
  auto& rb = mover->AddComponent<Rigidbody>();
  rb.SetKinematic(true);
  Steps(5);
  EXPECT_EQ(logA.events, (std::vector<std::string>{"trigger-enter mover"}));
  EXPECT_EQ(logB.events, (std::vector<std::string>{"trigger-enter mover"}));
  ContactLog& moverLog = Log(mover);
  mover->transform().SetPosition({0, 10, 0});  // a kinematic body moved by game code
  Steps(2);
  EXPECT_EQ(logA.events, (std::vector<std::string>{"trigger-enter mover", "trigger-exit mover"}));
  EXPECT_EQ(moverLog.Count("trigger-exit a"), 1);
  EXPECT_EQ(moverLog.Count("trigger-exit b"), 1);
}

TEST_F(ContactTest, CarGrowingWhileTouching_NoContactEndsOrBeginsAgain) {
  Ground();
  BoxCollider* zone = Trigger("zone", {0, 1, 0}, glm::vec3(6));
  Rigidbody* car = Car("enemy_car", {0, 0, 0});
  ContactLog& carLog = Log(&car->gameObject());
  ContactLog& zoneLog = Log(&zone->gameObject());
  Steps(20);
  // Grows a little every step, as a merged car pops in: its boxes are rebuilt each time.
  for (int i = 0; i < 30; ++i) {
    car->transform().SetLocalScale(glm::vec3(1.0f + 0.01f * static_cast<float>(i)));
    Steps(1);
  }
  EXPECT_EQ(carLog.Count("enter ground"), 1);
  EXPECT_EQ(carLog.Count("exit ground"), 0);
  // The zone sees each of the car's three boxes once, and never loses one.
  EXPECT_EQ(zoneLog.Count("trigger-enter enemy_car"), 2);
  EXPECT_EQ(zoneLog.Count("trigger-enter car_body"), 1);
  for (auto& e : zoneLog.events) EXPECT_EQ(e.find("exit"), std::string::npos) << e;
}

TEST_F(ContactTest, BoxSwitchedOffWhileTouching_TheOtherBoxesAreNotMistakenForIt) {
  // The zone reaches the car's root box (and its trigger box) but not the "car_body" above.
  BoxCollider* zone = Trigger("zone", {0, 0.1f, 0}, {4, 0.2f, 4});
  Rigidbody* car = Car("enemy_car", {0, 0, 0});
  car->SetUseGravity(false);
  ContactLog& zoneLog = Log(&zone->gameObject());
  Steps(5);
  ASSERT_EQ(zoneLog.Count("trigger-enter enemy_car"), 2);
  car->gameObject().GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_EQ(zoneLog.Count("trigger-exit enemy_car"), 1);
  Steps(5);
  EXPECT_EQ(zoneLog.Count("trigger-enter car_body"), 0);
  EXPECT_EQ(zoneLog.Count("trigger-exit enemy_car"), 1);
}

TEST_F(ContactTest, DisabledComponent_IsNotToldButOthersOnTheNodeAre) {
  GameObject* ground = Ground();
  Rigidbody* box = BodyBox("box", {0, 2, 0});
  ContactLog& on = Log(&box->gameObject());
  auto& off = box->gameObject().AddComponent<ContactLog>();
  off.SetEnabled(false);
  (void)ground;
  Steps(60);
  EXPECT_EQ(on.events, (std::vector<std::string>{"enter ground"}));
  EXPECT_TRUE(off.events.empty());
}

TEST_F(ContactTest, KinematicBody_MovedByGameCodePushesASimulatedOne) {
  Ground();
  GameObject* paddle = Box("paddle", {-2, 0.5f, 0});
  auto& prb = paddle->AddComponent<Rigidbody>();
  prb.SetKinematic(true);
  Rigidbody* box = BodyBox("box", {0, 0.5f, 0});
  ContactLog& log = Log(&box->gameObject());
  Steps(5);
  for (int i = 0; i < 50; ++i) {
    glm::vec3 p = paddle->transform().position();
    paddle->transform().SetPosition(p + glm::vec3(0.05f, 0, 0));
    Steps(1);
  }
  EXPECT_GT(box->position().x, 0.3f);
  EXPECT_EQ(log.Count("enter paddle"), 1);
  // The kinematic body itself went exactly where it was put.
  EXPECT_NEAR(paddle->transform().position().x, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace physicstest
