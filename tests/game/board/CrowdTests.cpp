// A crowded street as the player sees it: launched cars ploughing into a full street, merges
// jumping onto it and a bomb going off in it leave every car on its wheels and on the road, so
// every number shows on a roof and none hides under another car.
#include <map>
#include <string>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "game/board/Game.h"
#include "game/cars/DragController.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/HeroCar.h"
#include "game/records/UserData.h"
#include "runtime/core/Core.h"
#include "tests/game/board/BoardWorld.h"

namespace {

using boardtest::BoardOptions;
using boardtest::BoardWorld;
using GameLogic::EnemyCar;

// Launches the waiting hero towards lane x.
bool Launch(BoardWorld& world, float x) {
  GameLogic::HeroCar* hero = world.WaitingHero();
  if (!hero) return false;
  auto& drag = *world.game().gameObject().GetComponentInChildren<GameLogic::DragController>();
  const glm::vec3 at = hero->transform().position();
  drag.PointerDown(world.ScreenOf(at));
  drag.Drag(world.ScreenOf({x, at.y, at.z}));
  drag.PointerUp();
  return true;
}

TEST(CrowdedStreet, LaunchesMergesAndABomb_LeaveEveryCarOnItsWheels_AndNoneOnTopOfOthers) {
  for (uint64_t seed : {7u, 8u, 9u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    BoardOptions o;
    o.seed = seed;
    o.record = [](UserData& r) { r.CarMaxNumber = 1024; };
    BoardWorld world(o);
    ASSERT_TRUE(world.built());
    world.ClearStreet();
    // Thirty cars packed into rows, with equal numbers side by side so merges jump into the crowd.
    const int32_t numbers[] = {4, 4, 8, 8, 16, 16, 32, 32, 64, 64, 128, 4, 8, 16, 32};
    for (int i = 0; i < 30; ++i)
      world.Car(numbers[i % 15], {-2.2f + 1.1f * static_cast<float>(i % 5), 6.0f + 2.0f * static_cast<float>(i / 5)});
    world.Seconds(1.0f);
    for (float x : {-2.0f, 1.5f, 0.0f, -1.0f, 2.0f, 0.5f, -2.0f, 1.0f}) {
      ASSERT_TRUE(Launch(world, x));
      world.Seconds(1.2f);
    }
    world.logic().SpawnHero(GameLogic::HeroCarType::bombCar);
    world.Seconds(1.0f);
    ASSERT_TRUE(Launch(world, 0.0f));
    world.Seconds(4.0f);
    // Over the next two seconds no car stays on top of others (one that lands there, a merge
    // still going on, slides off), and every car stands on its wheels.
    std::map<uint64_t, int> high;
    const int samples = 8;
    for (int k = 0; k < samples; ++k) {
      world.Seconds(0.25f);
      for (EnemyCar* car : world.Cars()) {
        if (car->curState != GameLogic::EnemyCarState::Normal || !car->enabled()) continue;  // in a merge's jump
        const runtime::Transform& t = car->transform();
        EXPECT_GT(glm::dot(t.up(), glm::vec3(0, 1, 0)), 0.98f) << car->gameObject().name() << " tipped over";
        if (t.position().y > EnemyCar::kOnTheRoad) ++high[car->gameObject().InstanceId()];
      }
    }
    EXPECT_GE(world.Cars().size(), 8u);  // still a crowd, after the merges
    for (const auto& [id, n] : high) EXPECT_LT(n, samples) << "a car stayed on top of others for two seconds";
  }
}

}  // namespace
