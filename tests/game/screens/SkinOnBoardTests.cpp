// A skin chosen on the skin screen is put on the board: the cars placed afterwards wear it.
#include <gtest/gtest.h>

#include <string>

#include "game/cars/EnemyCar.h"
#include "game/cars/HeroCar.h"
#include "game/records/UserData.h"
#include "game/screens/RewardScreens.h"
#include "game/screens/SkinPanel.h"
#include "game/tables/TableQuaroManager.h"
#include "game/tables/UnlockTable.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/MeshRenderer.h"
#include "tests/game/board/BoardWorld.h"

namespace {

// Whether a car node (or one of its parts) is drawn with the mesh of that car skin.
bool Wears(const runtime::GameObject& car, int32_t skin) {
  const auto mesh = runtime::Mesh::Find("Meshes/Cars/car_" + std::to_string(skin));
  EXPECT_NE(mesh, nullptr) << skin;
  for (runtime::MeshRenderer* r : car.GetComponentsInChildren<runtime::MeshRenderer>(true))
    if (r->mesh() == mesh) return true;
  return false;
}

TEST(SkinOnTheBoard, BuyingACarSkinPutsItOnTheCarsOfTheBoard) {
  boardtest::BoardWorld w;
  ASSERT_TRUE(w.built());
  RegisterRewardComponents();
  SkinPanel::ApplySkin = nullptr;  // the board itself
  GameLogic::HeroCar* hero = w.WaitingHero();
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE(Wears(hero->gameObject(), 1));
  EXPECT_FALSE(Wears(hero->gameObject(), 2));

  UserData& r = w.record();
  const UnlockTable& table = *TableQuaroManager::Instance().UnlockTable;
  ASSERT_GE(table.CarUnlockInfos.size(), 2u);
  const UnlockInfo& taxi = table.CarUnlockInfos[1];
  ASSERT_EQ(taxi.unlock_id, 2);
  r.Level = taxi.level;
  r.Coin = 1000 + taxi.coin;
  auto& cell = runtime::GameObject::Create("cell")->AddComponent<SkinCell>();
  {
    runtime::Log::Capture capture;  // a bare cell has no button to wire
    cell.Init(nullptr, true, taxi);
    EXPECT_TRUE(capture.Contains("no button"));
  }
  ASSERT_EQ(cell.state(), SkinCell::State::ForSale);
  cell.Click();
  EXPECT_EQ(r.CarId, 2);
  EXPECT_EQ(r.Coin, 1000);

  ASSERT_TRUE(w.Until([&] { return w.Hero() && w.Hero() != hero && !w.Cars().empty(); }, 5.0f));
  EXPECT_TRUE(Wears(w.Hero()->gameObject(), 2)) << "the new hero car wears the bought skin";
  for (GameLogic::EnemyCar* car : w.Cars()) EXPECT_TRUE(Wears(car->gameObject(), 2)) << car->gameObject().name();
}

}  // namespace
