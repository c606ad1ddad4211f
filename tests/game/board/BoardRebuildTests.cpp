// The street built again while playing: Replay starts it afresh, a new car skin places the same
// cars again without an empty frame.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/board/Game.h"
#include "game/board/GameData.h"
#include "game/cars/EnemyCar.h"
#include "game/records/UserData.h"
#include "runtime/core/Core.h"
#include "runtime/render/MeshRenderer.h"
#include "tests/game/board/BoardWorld.h"

namespace {

using boardtest::BoardOptions;
using boardtest::BoardWorld;
using boardtest::WithRecord;
using GameLogic::EnemyCar;

TEST(Board, StartingTheStreetAgain_ClearsItAndPlacesAFreshBoard_KeepingThePowerUps) {
  BoardWorld world(WithRecord([](UserData& r) {
    r.CarMaxNumber = 1024;
    r.BombCarCount = 5;
    r.DoubleCarCount = 4;
  }));
  const std::vector<int32_t> fresh = world.Numbers();  // the fresh board the level began with
  ASSERT_FALSE(fresh.empty());
  world.ClearStreet();
  world.FillStreet(20);
  world.Seconds(0.5f);
  world.logic().SaveBoard();
  ASSERT_EQ(world.record().EnemyKeyInfos.size(), 20u);
  ASSERT_TRUE(world.logic().StartStreetAgain());
  EXPECT_EQ(world.events().Count("InputHeld(true)"), 1);
  EXPECT_EQ(world.record().CarMaxNumber, 128);  // the run starts again...
  EXPECT_EQ(world.record().BombCarCount, 5);    // ...with the power-ups the player had
  EXPECT_EQ(world.record().DoubleCarCount, 4);
  world.Seconds(0.3f);
  EXPECT_EQ(world.Cars().size(), 20u) << "the cars go after the same moment as a failure's continue";
  world.Seconds(2.5f);
  EXPECT_EQ(world.events().Count("InputHeld(false)"), 1);
  EXPECT_EQ(world.Numbers(), fresh);
  for (EnemyCar* c : world.Cars()) EXPECT_LT(c->transform().position().y, 0.5f);
  ASSERT_NE(world.WaitingHero(), nullptr);  // and play goes on
  world.logic().SaveBoard();
  EXPECT_EQ(world.record().EnemyKeyInfos.size(), fresh.size());

  // While a level is being passed the street is the level's: nothing happens.
  world.logic().GameData->IsLevelAnimPlaying = true;
  world.record().CarMaxNumber = 512;
  EXPECT_FALSE(world.logic().StartStreetAgain());
  world.Seconds(1.0f);
  EXPECT_EQ(world.Numbers(), fresh);
  EXPECT_EQ(world.record().CarMaxNumber, 512);
}

TEST(Board, ChangeCarSkin_PlacesTheSameBoardAgain_WithoutAFrameOfAnEmptyStreet) {
  BoardWorld world;
  world.ClearStreet();
  world.FillStreet(12);
  world.Seconds(1.0f);
  const std::vector<int32_t> before = world.Numbers();
  ASSERT_EQ(before.size(), 12u);
  const auto meshOf = [](EnemyCar* c) {
    return c->transform().Find("car")->gameObject().GetComponent<runtime::MeshRenderer>()->mesh();
  };
  const auto oldMesh = meshOf(world.Cars()[0]);
  const std::size_t countsBefore = world.events().carCounts.size();
  world.record().CarId = 3;
  world.logic().ChangeCarSkin();
  // In the same frame, and in every frame after, the street holds the whole board in the new skin.
  EXPECT_EQ(world.Numbers(), before);
  for (int frame = 0; frame < 60; ++frame) {
    ASSERT_EQ(world.Numbers(), before) << "frame " << frame;
    world.Frames(1);
  }
  for (EnemyCar* c : world.Cars()) {
    EXPECT_NE(c->gameObject().name().find("enemy_normalCar_"), std::string::npos);
    EXPECT_NE(meshOf(c), oldMesh) << "the old skin";
  }
  // The HUD's count never read fewer cars.
  for (std::size_t i = countsBefore; i < world.events().carCounts.size(); ++i)
    EXPECT_EQ(world.events().carCounts[i], 12) << "count " << i;
}

}  // namespace
