// Merging on the real board: two equal cars that touch become one car of the next number, which
// jumps to a landing point; the new largest number passes the level.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "game/board/Game.h"
#include "game/board/GameConfig.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/GameGenerate.h"
#include "game/cars/MergeEnemyGenerate.h"
#include "game/profile/UserQuaroManager.h"
#include "runtime/core/Core.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Rigidbody.h"
#include "tests/game/board/BoardWorld.h"

namespace {

using boardtest::BoardOptions;
using boardtest::BoardWorld;
using GameLogic::EnemyCar;
using GameLogic::EnemyCarState;

BoardOptions Largest(int32_t carMaxNumber) {
  BoardOptions o;
  o.record = [carMaxNumber](UserData& r) { r.CarMaxNumber = carMaxNumber; };
  return o;
}

// Two cars of `number`, the second rolling into the first.
std::pair<EnemyCar*, EnemyCar*> Crash(BoardWorld& world, int32_t number, float z = 16.0f) {
  EnemyCar* a = world.Car(number, {0.0f, z});
  EnemyCar* b = world.Car(number, {0.0f, z + 2.2f});
  world.Frames(1);
  b->gameObject().GetComponent<runtime::Rigidbody>()->SetVelocity({0, 0, -4});
  return {a, b};
}

int CountOf(const BoardWorld& world, int32_t number) {
  int n = 0;
  for (int32_t x : world.Numbers()) n += x == number;
  return n;
}

TEST(Merge, TwoEqualCarsTouching_MergeOnceIntoTheNextNumber_AtTheirMidpoint_AndJumpToALandingPoint) {
  BoardWorld world(Largest(256));
  ASSERT_TRUE(world.built());
  world.ClearStreet();
  const int32_t scoreBefore = world.record().Score;
  auto [a, b] = Crash(world, 16);
  runtime::Ref<EnemyCar> ra(a), rb(b);
  const glm::vec3 aAt = a->transform().position();
  EnemyCar* merged = nullptr;
  glm::vec3 midpoint(0.0f);
  ASSERT_TRUE(world.Until([&] {
    if (ra && rb) midpoint = (ra->transform().position() + rb->transform().position()) * 0.5f;
    for (EnemyCar* c : world.Cars())
      if (c->CarNumber == 32) merged = c;
    return merged != nullptr;
  }, 2.0f));
  // Once: one 32, both 16s gone, one score step (2 x rank 3 + 2 = 8 per merge).
  world.Frames(2);
  EXPECT_EQ(world.Numbers(), std::vector<int32_t>{32});
  EXPECT_EQ(world.record().Score - scoreBefore, 8);
  EXPECT_GE(world.events().Count("ExperienceChanged"), 1);
  // Born between the two, facing the camera, on its way up the curve.
  EXPECT_NEAR(merged->points[0].z, midpoint.z, 0.35f);
  EXPECT_NEAR(merged->points[0].x, aAt.x, 0.35f);
  EXPECT_EQ(merged->curState, EnemyCarState::Bezier);
  EXPECT_NEAR(glm::dot(merged->transform().forward(), glm::vec3(0, 0, -1)), 1.0f, 0.05f);
  const glm::vec3 landing = merged->points[2];
  EXPECT_EQ(landing.y, 0.0f);
  EXPECT_GT(merged->points[1].y, 2.0f);
  // The jump comes down with the board's values, at its landing point.
  runtime::Ref<EnemyCar> m(merged);
  ASSERT_TRUE(world.Until([&] { return m && m->curState == EnemyCarState::Normal; }, 3.0f));
  world.Seconds(1.5f);
  ASSERT_TRUE(m);
  EXPECT_LT(glm::distance(glm::vec2(m->transform().position().x, m->transform().position().z),
                          glm::vec2(landing.x, landing.z)), 1.5f);
  EXPECT_LT(m->transform().position().y, 0.3f);
  // Its colliders are solid again after the pop-in.
  EXPECT_FALSE(m->gameObject().GetComponent<runtime::BoxCollider>()->isTrigger());
}

TEST(Merge, WhoMergesWithWhom) {
  struct Case {
    int32_t a, b;
    bool merges;
  };
  for (const Case& c : {Case{2048, 2048, false}, Case{1024, 1024, true}, Case{4, 8, false}, Case{4, 4, true}}) {
    BoardWorld world(Largest(2048));
    world.ClearStreet();
    EnemyCar* first = world.Car(c.a, {0.0f, 16.0f});
    EnemyCar* second = world.Car(c.b, {0.0f, 18.2f});
    runtime::Ref<EnemyCar> ra(first), rb(second);
    world.Frames(1);
    second->gameObject().GetComponent<runtime::Rigidbody>()->SetVelocity({0, 0, -4});
    world.Seconds(1.0f);
    const bool merged = !ra || !rb;
    EXPECT_EQ(merged, c.merges) << c.a << " + " << c.b;
    if (!c.merges) {
      EXPECT_FALSE(ra->IsHitBySimilarCar) << c.a << " + " << c.b;
      EXPECT_FALSE(rb->IsHitBySimilarCar) << c.a << " + " << c.b;
    }
  }
}

TEST(Merge, NeighboursArePushedAway) {
  BoardWorld world(Largest(256));
  world.ClearStreet();
  EnemyCar* neighbour = world.Car(8, {1.3f, 17.1f});
  runtime::Ref<EnemyCar> n(neighbour);
  world.Seconds(0.5f);
  const glm::vec3 before = neighbour->transform().position();
  Crash(world, 16);
  ASSERT_TRUE(world.Until([&] { return CountOf(world, 32) == 1; }, 2.0f));
  world.Seconds(0.3f);
  ASSERT_TRUE(n);
  EXPECT_GT(glm::distance(n->transform().position(), before), 0.05f);
}

TEST(Merge, ResetToNormal_OfACarThatNeverFlew_KeepsItsMass) {
  BoardWorld world;
  EnemyCar* car = world.Car(64, {0.0f, 20.0f});
  auto* rb = car->gameObject().GetComponent<runtime::Rigidbody>();
  const float mass = rb->mass();
  ASSERT_GT(mass, 0.0f);
  EXPECT_EQ(car->OldMass(), 0.0f);
  {
    // Nothing asks the body for a mass of 0 (which it would refuse with an error line).
    runtime::Log::Capture capture;
    car->ResetToNormal();
    EXPECT_TRUE(capture.Errors().empty());
  }
  EXPECT_EQ(rb->mass(), mass);
  // After a flight the mass before it comes back.
  car->InitBezierCurve({1, 0, 22});
  EXPECT_EQ(rb->mass(), world.logic().GameConfig->initialBezierMass);
  car->ResetToNormal();
  EXPECT_EQ(rb->mass(), mass);
}

TEST(Merge, LandingPoint_ShortOfTheTarget_OrRightOnItWhenLucky) {
  BoardWorld world;
  world.ClearStreet();
  auto& merge = *world.logic().GameGenerate->MergedEnemyGenerate;
  auto& cfg = *world.logic().GameConfig;
  EnemyCar* target = world.Car(32, {0.0f, 22.0f});
  EnemyCar* born = world.Car(32, {0.0f, 12.0f});
  const float R = cfg.realCarRadius;
  cfg.arriveProbability = 0.0f;
  for (int i = 0; i < 50; ++i) {
    const glm::vec3 p = merge.GetRealWorldPosition(target->transform(), born->gameObject(), &target->gameObject());
    EXPECT_EQ(p.y, 0.0f);
    EXPECT_NEAR(p.x, 0.0f, 1e-4f);
    // Between basePercent and all of the gap that leaves three radii between the centres.
    const float gap = 10.0f - 3 * R;
    EXPECT_GE(p.z - 12.0f, cfg.basePercent * gap - 1e-3f);
    EXPECT_LE(p.z - 12.0f, gap + 1e-3f);
  }
  cfg.arriveProbability = 1.0f;
  const glm::vec3 lucky = merge.GetRealWorldPosition(target->transform(), born->gameObject(), &target->gameObject());
  EXPECT_EQ(lucky, glm::vec3(0.0f, 0.0f, 22.0f));
}

}  // namespace
