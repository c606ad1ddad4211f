// Red cars: nothing in play makes one; a car comes back red only from a stored board whose record
// says so. Such a car is placed from the red-car template, carries its number like any other,
// keeps being red through a save, and merges like any other car.
#include <gtest/gtest.h>

#include "game/board/QuaroGameLogicManager.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/EnemyCarNum.h"
#include "game/records/UserData.h"
#include "runtime/core/Core.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/TextMesh.h"
#include "tests/game/board/BoardWorld.h"

namespace {

using boardtest::BoardOptions;
using boardtest::BoardWorld;
using GameLogic::EnemyCar;

GameLogic::EnemyKeyInfo Stored(int32_t number, glm::vec3 at, bool red) {
  GameLogic::EnemyKeyInfo info(GameLogic::TransformCopy(at, glm::quat(0, 0, 1, 0), glm::vec3(1)), number, red);
  info.ToCustomVector3S();
  return info;
}

TEST(RedCars, AStoredRedCarComesBackRed_WithItsNumber_StaysRedThroughASave_AndMergesLikeAnyCar) {
  BoardOptions o;
  o.record = [](UserData& r) {
    r.GuideIndex = 1;
    r.CarMaxNumber = 256;
    r.EnemyKeyInfos.push_back(Stored(32, {-1.5f, 0, 14}, true));
    r.EnemyKeyInfos.push_back(Stored(8, {1.5f, 0, 14}, false));
  };
  o.canPlay = false;
  BoardWorld world(o);
  ASSERT_TRUE(world.built());
  ASSERT_TRUE(world.Until([&] { return world.Cars().size() == 2; }, 2.0f));
  EnemyCar* red = nullptr;
  for (EnemyCar* c : world.Cars())
    if (c->CarNumber == 32) red = c;
  ASSERT_NE(red, nullptr);
  EXPECT_TRUE(red->IsRedCar);
  EXPECT_EQ(red->gameObject().name(), "enemy_redCar_32");
  auto* labels = red->gameObject().GetComponent<GameLogic::EnemyCarNum>();
  ASSERT_NE(labels, nullptr);
  world.Frames(1);
  EXPECT_EQ(labels->Label(labels->HighestFace())->text, "32");
  for (EnemyCar* c : world.Cars())
    if (c != red) EXPECT_FALSE(c->IsRedCar);

  // Saved and placed again: still red, the other car still not.
  world.logic().SaveBoard();
  int reds = 0;
  for (const auto& info : world.record().EnemyKeyInfos) reds += info.IsRedCar && info.CarNumber == 32;
  EXPECT_EQ(reds, 1);
  EXPECT_EQ(world.record().EnemyKeyInfos.size(), 2u);

  // A second 32 rolls into it: one 64 comes out, and it is an ordinary car.
  world.logic().CanPlay = true;
  const glm::vec3 at = red->transform().localPosition();
  EnemyCar* other = world.Car(32, {at.x, at.z + 2.2f});
  ASSERT_NE(other, nullptr);
  world.Frames(1);
  other->gameObject().GetComponent<runtime::Rigidbody>()->SetVelocity({0, 0, -4});
  EnemyCar* merged = nullptr;
  ASSERT_TRUE(world.Until([&] {
    for (EnemyCar* c : world.Cars())
      if (c->CarNumber == 64) merged = c;
    return merged != nullptr;
  }, 3.0f));
  EXPECT_FALSE(merged->IsRedCar);
  EXPECT_EQ(merged->gameObject().name().find("redCar"), std::string::npos);
}

}  // namespace
