// Forces, explosions, gravity, kinematic bodies and sleep.
#include "tests/runtime/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

using runtime::ForceMode;
using runtime::GameObject;
using runtime::Rigidbody;

using ForceTest = PhysicsTest;

struct ModeCase {
  ForceMode mode;
  float expectedSpeed;  // after one step, for 10 units on a 2 kg body
};

TEST_F(ForceTest, ForceModes_OneStepGivesTheSpeedOfEachMode) {
  const ModeCase cases[] = {
      {ForceMode::Force, 10.0f * 0.02f / 2.0f},
      {ForceMode::Acceleration, 10.0f * 0.02f},
      {ForceMode::Impulse, 10.0f / 2.0f},
      {ForceMode::VelocityChange, 10.0f},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Rigidbody* body = BodyBox("b" + std::to_string(static_cast<int>(c.mode)),
                              {static_cast<float>(c.mode) * 10.0f, 0, 0}, glm::vec3(1), 2.0f);
    body->SetUseGravity(false);
    body->SetAngularDrag(0);
    body->AddForce({10, 0, 0}, c.mode);
    Steps(1);
    EXPECT_NEAR(body->velocity().x, c.expectedSpeed, 1e-5f);
    // Nothing is owed to a second step: the speed stays.
    Steps(1);
    EXPECT_NEAR(body->velocity().x, c.expectedSpeed, 1e-5f);
    EXPECT_EQ(body->velocity().y, 0.0f);
  }
}

TEST_F(ForceTest, ForceModeCodes_FromTuningValues) {
  EXPECT_EQ(runtime::ForceModeFromCode(0), ForceMode::Force);
  EXPECT_EQ(runtime::ForceModeFromCode(1), ForceMode::Impulse);
  EXPECT_EQ(runtime::ForceModeFromCode(2), ForceMode::VelocityChange);
  EXPECT_EQ(runtime::ForceModeFromCode(5), ForceMode::Acceleration);
  runtime::Log::Capture capture;
  EXPECT_EQ(runtime::ForceModeFromCode(3), ForceMode::Force);
  EXPECT_EQ(capture.Count(runtime::LogLevel::Error), 1u);
}

TEST_F(ForceTest, Explosion_NearBodyHarderThanFarOneAndNothingOutsideTheRadius) {
  // Unit boxes on the x axis; the explosion sits at the origin.
  Rigidbody* near = BodyBox("near", {2, 0, 0});
  Rigidbody* far = BodyBox("far", {6, 0, 0});
  Rigidbody* outside = BodyBox("outside", {11, 0, 0});
  for (Rigidbody* b : {near, far, outside}) {
    b->SetUseGravity(false);
    b->AddExplosionForce(1000, {0, 0, 0}, 10, 0);
  }
  Steps(1);
  // Measured to the nearest point (x - 0.5): 1.5 and 5.5 of 10, the outside one at 10.5.
  EXPECT_NEAR(near->velocity().x, 1000 * (1 - 0.15f) * 0.02f, 1e-3f);
  EXPECT_NEAR(far->velocity().x, 1000 * (1 - 0.55f) * 0.02f, 1e-3f);
  EXPECT_GT(near->velocity().x, far->velocity().x);
  EXPECT_EQ(outside->velocity(), glm::vec3(0));
  // Straight away from the centre, through the mass centre: no turn, no lift.
  EXPECT_NEAR(near->velocity().y, 0, 1e-6f);
  EXPECT_NEAR(glm::length(near->angularVelocity()), 0, 1e-6f);
}

TEST_F(ForceTest, Explosion_UpwardModifierLifts) {
  Rigidbody* flat = BodyBox("flat", {3, 0, 0});
  Rigidbody* lifted = BodyBox("lifted", {3, 0, 20});
  for (Rigidbody* b : {flat, lifted}) b->SetUseGravity(false);
  flat->AddExplosionForce(1000, {0, 0, 0}, 10, 0);
  lifted->AddExplosionForce(1000, {0, 0, 20}, 10, 3);
  Steps(1);
  EXPECT_NEAR(flat->velocity().y, 0, 1e-6f);
  EXPECT_GT(lifted->velocity().y, 0.5f * lifted->velocity().x);
  // The same strength, turned upwards: the lifted body goes less far sideways.
  EXPECT_LT(lifted->velocity().x, flat->velocity().x);
  EXPECT_NEAR(glm::length(lifted->velocity()), glm::length(flat->velocity()), 1e-3f);
}

TEST_F(ForceTest, Explosion_RadiusZeroPushesAtFullStrengthEverywhere) {
  Rigidbody* distant = BodyBox("distant", {100.5f, 0, 0});
  distant->SetUseGravity(false);
  distant->AddExplosionForce(500, {0, 0, 0}, 0, 0, ForceMode::Impulse);
  Steps(1);
  EXPECT_NEAR(distant->velocity().x, 500.0f, 1e-2f);
}

TEST_F(ForceTest, Gravity_PerBody) {
  Rigidbody* falling = BodyBox("falling", {0, 10, 0});
  Rigidbody* floating = BodyBox("floating", {5, 10, 0});
  floating->SetUseGravity(false);
  Steps(50);  // 1 s
  EXPECT_NEAR(falling->position().y, 10 - 0.5f * 9.81f, 0.15f);
  EXPECT_EQ(floating->position().y, 10.0f);
  // Switched back on, it falls from where it floats.
  floating->SetUseGravity(true);
  Steps(50);
  EXPECT_LT(floating->position().y, 6.0f);
}

TEST_F(ForceTest, Kinematic_IgnoresGravityAndForcesThenStartsAtRestWhenSimulatedAgain) {
  Rigidbody* body = BodyBox("body", {0, 5, 0});
  body->SetKinematic(true);
  body->AddForce({0, 100, 0}, ForceMode::VelocityChange);
  Steps(25);
  EXPECT_EQ(body->position(), glm::vec3(0, 5, 0));
  // Moved by game code while kinematic, it gets a velocity from the moves...
  for (int i = 0; i < 10; ++i) {
    body->transform().SetPosition(body->position() + glm::vec3(0.2f, 0, 0));
    Steps(1);
  }
  EXPECT_NEAR(body->position().x, 2.0f, 1e-4f);
  // ...which it drops when it is simulated again.
  body->SetKinematic(false);
  Steps(1);
  EXPECT_NEAR(body->velocity().x, 0, 1e-6f);
  EXPECT_NEAR(body->velocity().y, -9.81f * 0.02f, 1e-4f);
  Steps(24);
  EXPECT_LT(body->position().y, 4.0f);
  EXPECT_FALSE(body->isKinematic());
}

TEST_F(ForceTest, Sleep_RestingBodySleepsAndAForceWakesIt) {
  Ground();
  Rigidbody* box = BodyBox("box", {0, 0.5f, 0});
  Steps(200);
  EXPECT_TRUE(box->IsSleeping());
  glm::vec3 rest = box->position();
  box->AddForce({0, 0, 5}, ForceMode::VelocityChange);
  Steps(10);
  EXPECT_FALSE(box->IsSleeping());
  EXPECT_GT(box->position().z, rest.z + 0.3f);
}

TEST_F(ForceTest, FreezeRotation_KeepsTheBodyUpright) {
  Rigidbody* free = BodyBox("free", {0, 0, 0});
  Rigidbody* frozen = BodyBox("frozen", {5, 0, 0});
  frozen->SetFreezeRotation(true);
  for (Rigidbody* b : {free, frozen}) {
    b->SetUseGravity(false);
    b->AddForceAtPosition({0, 0, 10}, b->position() + glm::vec3(0.5f, 0, 0), ForceMode::Impulse);
  }
  Steps(10);
  EXPECT_GT(glm::length(free->angularVelocity()), 1.0f);
  EXPECT_EQ(frozen->angularVelocity(), glm::vec3(0));
  EXPECT_EQ(frozen->rotation(), glm::quat(1, 0, 0, 0));
  EXPECT_NEAR(frozen->velocity().z, 10.0f, 1e-4f);
}

}  // namespace
}  // namespace physicstest
