// The hero car on the real board: a drag and release through the control area launches it, it
// turns into an enemy car past the start line, and the bomb and double cars act on what they hit.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "game/board/Game.h"
#include "game/board/GameConfig.h"
#include "game/cars/CarUtil.h"
#include "game/cars/ColliderState.h"
#include "game/cars/DragController.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/EnemyCarNum.h"
#include "game/cars/GameGenerate.h"
#include "game/cars/HeroCar.h"
#include "game/cars/HeroGenerate.h"
#include "game/profile/UserQuaroManager.h"
#include "game/records/UserData.h"
#include "runtime/core/Core.h"
#include "runtime/input/Input.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/TextMesh.h"
#include "tests/game/board/BoardWorld.h"

namespace {

using boardtest::BoardWorld;
using GameLogic::EnemyCar;
using GameLogic::HeroCar;
using GameLogic::HeroCarType;
using GameLogic::HeroState;

// A finger on the control area: down at `from`, dragged to `to`, lifted.
void Swipe(BoardWorld& world, glm::vec2 from, glm::vec2 to) {
  // Each pointer phase gets its own frame, so the board handles press, moves and release one after
  // another instead of all in one update.
  runtime::Input::PushPointer(runtime::PointerPhase::Down, from);
  world.Frames(1);
  // Five equal steps, with 5.0f keeping the division in floating point: i = 1 gives 0.2 of the
  // way, and i = 5 gives exactly `to`, so the release happens where the last move ended.
  for (int i = 1; i <= 5; ++i) {
    runtime::Input::PushPointer(runtime::PointerPhase::Move, from + (to - from) * (i / 5.0f));
    world.Frames(1);
  }
  runtime::Input::PushPointer(runtime::PointerPhase::Up, to);
  world.Frames(1);
}

TEST(Hero, ADragAndReleaseOnTheControlArea_MovesAndLaunchesTheHero_WhichBecomesAnEnemyPastTheStartLine) {
  BoardWorld world;
  runtime::Input::Reset();
  HeroCar* hero = world.WaitingHero();
  ASSERT_NE(hero, nullptr);
  // Read now because the HeroCar component is gone by the end of the test, while the number must
  // carry over to the enemy car and its name.
  const int32_t number = hero->CarNumber;
  // The reference is to the game object, not the HeroCar: the object lives on as the enemy car
  // while its hero component is removed.
  runtime::Ref<runtime::GameObject> node(&hero->gameObject());
  const glm::vec3 at = hero->transform().position();
  // Drag towards x = 1.5 on the street, then lift.
  Swipe(world, world.ScreenOf(at), world.ScreenOf(at + glm::vec3(1.5f, 0, 0)));
  // The check is on absolute x, so it relies on the hero starting near x = 0. The 0.25 tolerance
  // leaves room for the car not landing exactly under the finger.
  EXPECT_NEAR(node->transform().position().x, 1.5f, 0.25f);
  EXPECT_EQ(world.events().Count("HeroLaunched normalCar"), 1);
  ASSERT_TRUE(world.logic().HeroCar);
  EXPECT_EQ(world.logic().HeroCar->CurState(), HeroState::running);
  // It drives off, leaves the start line's trigger and is an enemy car from then on.
  ASSERT_TRUE(world.Until([&] { return node && node->GetComponent<EnemyCar>(); }, 3.0f));
  EXPECT_EQ(node->name(), "enemy_" + std::to_string(number));
  EXPECT_EQ(node->GetComponent<EnemyCar>()->CarNumber, number);
  EXPECT_EQ(node->transform().parent(), world.game().EnemyContainer.Get());
  EXPECT_EQ(runtime::Layers::LayerToName(node->layer()), "cars");
  // The wait above ends as soon as EnemyCar appears. The two frames give the HeroCar component
  // time to go before its absence is checked.
  world.Frames(2);
  EXPECT_EQ(node->GetComponent<HeroCar>(), nullptr);
  EXPECT_GT(node->transform().position().z, world.game().CurrentCarSingleLevel()->ColliderBlockFront->transform().position().z);
  // A new hero comes for the next launch.
  ASSERT_TRUE(world.Until([&] { return world.Hero() && world.Hero()->IsWaiting(); }, 3.0f));
  EXPECT_NE(&world.Hero()->gameObject(), node.Get());
}

TEST(Hero, TheStartLinesFrontWall_StopsEnemyCarsGoingBack_ButNotTheHero) {
  BoardWorld world;
  world.ClearStreet();
  EnemyCar* back = world.Car(64, {-2.0f, 6.0f});
  world.Frames(1);
  // At 8 units a second for 1.5 s an unhindered car would go back 12 units, from z = 6 to z = -6,
  // so ending beyond the wall's z means that something held it.
  back->gameObject().GetComponent<runtime::Rigidbody>()->SetVelocity({0, 0, -8});
  world.Seconds(1.5f);
  const float wall = world.game().CurrentCarSingleLevel()->ColliderBlockFront->transform().position().z;
  EXPECT_GT(back->transform().position().z, wall);
  EXPECT_TRUE(world.game().CurrentCarSingleLevel()->IsInGame(back->transform()));
}

TEST(Hero, ADragPastTheRoadEdge_LeavesTheCarInsideIt) {
  BoardWorld world;
  HeroCar* hero = world.WaitingHero();
  ASSERT_NE(hero, nullptr);
  // The controller is called directly, without the input queue, so the test needs no frames
  // between the press, the drag and the checks.
  auto& drag = *world.game().gameObject().GetComponentInChildren<GameLogic::DragController>();
  const glm::vec3 at = hero->transform().position();
  drag.PointerDown(world.ScreenOf(at));
  drag.Drag(world.ScreenOf(at + glm::vec3(-4, 0, 0)));  // past the left kerb, on the floor
  // The collider size is in the car's own space, so it is scaled before halving: a size of 2.0 at
  // scale 0.5 would give a half width of 0.5.
  const float halfWidth = hero->gameObject().GetComponent<runtime::BoxCollider>()->size().x *
                          hero->transform().localScale().x * 0.5f;
  // The car's centre stops half a width plus a 0.1 gap inside the left edge. With a half width of
  // 0.5, that is 0.6 to the right of LeftMostPosX.
  EXPECT_NEAR(hero->transform().position().x, world.logic().GameData->LeftMostPosX + halfWidth + 0.1f, 1e-4f);
  // A press whose ray hits nothing still takes hold of the car and keeps its x.
  BoardWorld again;
  HeroCar* h = again.WaitingHero();
  ASSERT_NE(h, nullptr);
  const float x = h->transform().position().x;
  again.game().gameObject().GetComponentInChildren<GameLogic::DragController>()->PointerDown({270, 5000});
  EXPECT_EQ(h->CurState(), HeroState::ready);
  // Exact equality is intended: a press without a hit point must leave x as it was, not move it
  // even slightly.
  EXPECT_EQ(h->transform().position().x, x);
}

TEST(Hero, Spawn_ReplacesOnlyAWaitingHeroOfAnotherType) {
  BoardWorld world;
  ASSERT_NE(world.WaitingHero(), nullptr);
  world.logic().SpawnHero(HeroCarType::bombCar);
  HeroCar* bomb = world.Hero();
  // Hero() is used here instead of WaitingHero() because the replacement is in place as soon as
  // SpawnHero returns, before it has finished sliding in.
  ASSERT_TRUE(bomb && bomb->IsBombCar());
  EXPECT_EQ(bomb->CarNumber, 0);
  // Each kind takes its own car from the content ("Prefab/Cars/other_cars/<kind>").
  EXPECT_EQ(bomb->gameObject().name(), "bombCar");
  world.logic().SpawnHero(HeroCarType::bombCar);
  EXPECT_EQ(world.Hero(), bomb);  // the same type: nothing
  world.logic().SpawnHero(HeroCarType::doubleCar);
  EXPECT_EQ(world.Hero(), bomb);  // still sliding in: nothing
  // This does more than look the hero up: it lets the board run until the hero waits. Without it
  // the next SpawnHero would be ignored, just like the one above.
  ASSERT_NE(world.WaitingHero(), nullptr);
  world.logic().SpawnHero(HeroCarType::doubleCar);
  ASSERT_TRUE(world.Hero() && world.Hero()->IsDoubleCar());
  EXPECT_EQ(world.Hero()->gameObject().name(), "doubleCar");
  // Held by the finger: nothing.
  HeroCar* dbl = world.WaitingHero();
  ASSERT_NE(dbl, nullptr);
  // The state is set by hand to the one a finger press produces, so no pointer event is needed to
  // test the refusal.
  dbl->SetCurState(HeroState::ready);
  world.logic().SpawnHero(HeroCarType::bombCar);
  EXPECT_EQ(world.Hero(), dbl);
}

// Launches the waiting hero straight ahead.
void Launch(BoardWorld& world) {
  // Pressing on the car's own position and releasing without a drag keeps its x. No frame is run
  // here, so callers can check the launch's effects at once. There must already be a hero, since
  // Hero() is used unchecked.
  auto& drag = *world.game().gameObject().GetComponentInChildren<GameLogic::DragController>();
  const glm::vec3 at = world.Hero()->transform().position();
  drag.PointerDown(world.ScreenOf(at));
  drag.PointerUp();
}

// The board's own launch rule, with nothing but a recording listener where the HUD would be.
TEST(Hero, ALaunch_SpendsItsPowerUp_HidesTheStartLine_AndCountsTheNextMerge_WithNoHud) {
  for (HeroCarType type : {HeroCarType::normalCar, HeroCarType::bombCar, HeroCarType::doubleCar}) {
    SCOPED_TRACE(std::string(GameLogic::HeroCarTypeName(type)));
    BoardWorld world;
    world.ClearStreet();
    // Both counts start at 2, so a launch that spends the wrong power-up, or spends one for a
    // normal car, shows up as a difference.
    world.record().BombCarCount = 2;
    world.record().DoubleCarCount = 2;
    ASSERT_NE(world.WaitingHero(), nullptr);
    // The board supplies a normal car by itself, so only the two special kinds need a spawn. The
    // second wait then lets the replacement slide in.
    if (type != HeroCarType::normalCar) world.logic().SpawnHero(type);
    ASSERT_NE(world.WaitingHero(), nullptr);
    ASSERT_EQ(world.Hero()->carType, type);
    world.Seconds(0.3f);
    // Cleared first, so that finding it true after the launch proves that the launch set it.
    world.logic().IsAddMergeCount = false;
    ASSERT_TRUE(world.logic().GoStartLine->activeSelf());
    Launch(world);
    // For a bomb launch the counts go from 2 and 2 to 1 and 2, for a double launch to 2 and 1, and
    // for a normal launch they stay at 2 and 2.
    EXPECT_EQ(world.record().BombCarCount, type == HeroCarType::bombCar ? 1 : 2);
    EXPECT_EQ(world.record().DoubleCarCount, type == HeroCarType::doubleCar ? 1 : 2);
    EXPECT_FALSE(world.logic().GoStartLine->activeSelf());
    EXPECT_TRUE(world.logic().IsAddMergeCount);
    EXPECT_EQ(world.events().Count("HeroLaunched " + std::string(GameLogic::HeroCarTypeName(type))), 1);
  }
}

TEST(Hero, ABombCar_RemovesTheCarItHits_PushesTheOthers_AndNotOnTheStartLine) {
  BoardWorld world;
  world.ClearStreet();
  ASSERT_NE(world.WaitingHero(), nullptr);
  world.logic().SpawnHero(HeroCarType::bombCar);
  ASSERT_NE(world.WaitingHero(), nullptr);
  // The target stands straight ahead at x = 0. The neighbour at (1.6, 8) is about 1.9 units from
  // it, within reach of the push, while the car at z = 21.5 is 14.5 units away and must stay put.
  EnemyCar* hit = world.Car(64, {0.0f, 7.0f});
  hit->SetCoinCar();
  const int32_t coinsBefore = world.record().Coin;
  EnemyCar* near = world.Car(8, {1.6f, 8.0f});
  EnemyCar* far = world.Car(8, {0.0f, 21.5f});
  // The raw pointer to the target dangles once the bomb removes it. These references turn empty
  // instead, which is what the wait below tests.
  runtime::Ref<EnemyCar> rHit(hit), rNear(near), rFar(far);
  world.Seconds(0.3f);
  // Positions are copied after the cars have had 0.3 s to settle, so the distances measured later
  // come from the blast and not from the cars dropping into place.
  const glm::vec3 nearAt = near->transform().position(), farAt = far->transform().position();
  Launch(world);
  // Through the start line without going off.
  world.Seconds(0.15f);
  ASSERT_TRUE(world.Hero());
  EXPECT_FALSE(world.Hero()->isBombCarTriggered);
  ASSERT_TRUE(world.Until([&] { return !rHit; }, 3.0f));
  EXPECT_EQ(world.Hero(), nullptr);
  EXPECT_EQ(world.game().HeroContainer->childCount(), 0);
  EXPECT_EQ(world.events().Count("CoinCarMerged"), 1);  // a bombed coin car pays
  ASSERT_EQ(world.events().coinsPaid.size(), 1u);
  // The record does not grow by the raw coin value in the event but by that value passed through
  // CoinModified, so the expected sum applies the same conversion.
  EXPECT_EQ(world.record().Coin, coinsBefore + UserQuaroManager::Instance().CoinModified(world.events().coinsPaid[0]));
  // The push acts through the physics, so the neighbour needs some time to travel before its
  // distance is measured.
  world.Seconds(0.3f);
  ASSERT_TRUE(rNear && rFar);
  EXPECT_GT(glm::distance(rNear->transform().position(), nearAt), 0.3f);
  EXPECT_LT(glm::distance(rFar->transform().position(), farAt), 0.05f);
}

TEST(Hero, ADoubleCar_TurnsTheCarItHitsIntoTheNextNumber) {
  BoardWorld world([] {
    boardtest::BoardOptions o;
    // A merged number above the record's maximum starts the level-pass show, which changes the
    // board. The 32 made here stays well below 256, so the street can be checked as it is.
    o.record = [](UserData& r) { r.CarMaxNumber = 256; };
    return o;
  }());
  world.ClearStreet();
  ASSERT_NE(world.WaitingHero(), nullptr);
  world.logic().SpawnHero(HeroCarType::doubleCar);
  ASSERT_NE(world.WaitingHero(), nullptr);
  EnemyCar* hit = world.Car(16, {0.0f, 7.0f});
  runtime::Ref<EnemyCar> rHit(hit);
  world.Seconds(0.3f);
  Launch(world);
  // The struck car is not renumbered in place: its reference turns empty, and the 32 found below
  // is a separate car.
  ASSERT_TRUE(world.Until([&] { return !rHit; }, 3.0f));
  world.Frames(2);
  EXPECT_EQ(world.Numbers(), std::vector<int32_t>{32});
  EXPECT_EQ(world.Hero(), nullptr);
  EXPECT_EQ(world.game().HeroContainer->childCount(), 0);
}

TEST(Cars, Labels_OnlyTheHighestFaceShows_AndATieGoesToTheEarlierFace) {
  BoardWorld world;
  world.ClearStreet();
  EnemyCar* car = world.Car(512, {0.0f, 20.0f});
  auto* labels = car->gameObject().GetComponent<GameLogic::EnemyCarNum>();
  world.Frames(2);
  EXPECT_EQ(labels->HighestFace(), GameLogic::CarDirectionEnum::Top);
  // All six labels carry the number, and only their active flags differ, so both are checked face
  // by face.
  for (int f = 0; f < 6; ++f) {
    auto* label = labels->Label(static_cast<GameLogic::CarDirectionEnum>(f));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "512");
    EXPECT_EQ(label->gameObject().activeSelf(), f == static_cast<int>(GameLogic::CarDirectionEnum::Top)) << f;
  }
  // On its left side: the right face is up.
  car->gameObject().GetComponent<runtime::Rigidbody>()->SetKinematic(true);
  // The new turn is multiplied on the left, so it is applied after the existing rotation and about
  // the parent's z axis. Which side ends up on top therefore depends on the way the car was
  // facing, and the check below accepts either.
  car->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)) * car->transform().localRotation());
  world.Frames(2);
  const auto up = labels->HighestFace();
  EXPECT_TRUE(up == GameLogic::CarDirectionEnum::Left || up == GameLogic::CarDirectionEnum::Right);
  EXPECT_TRUE(labels->Label(up)->gameObject().activeSelf());
  EXPECT_FALSE(labels->Label(GameLogic::CarDirectionEnum::Top)->gameObject().activeSelf());
  // A number off the ladder leaves the labels alone.
  labels->SetCarNumber(3);
  EXPECT_EQ(labels->Label(up)->text, "512");
}

TEST(Cars, SignedAngle) {
  using GameLogic::EnemyCarNum;
  const glm::vec3 up(0, 1, 0);
  // The sign follows the cross product against `up`: z cross x is (0, 1, 0), which points along it
  // and gives +90. Swapping the arguments flips the cross product and gives -90.
  EXPECT_NEAR(EnemyCarNum::SignedAngle({0, 0, 1}, {1, 0, 0}, up), 90.0f, 1e-3f);
  EXPECT_NEAR(EnemyCarNum::SignedAngle({1, 0, 0}, {0, 0, 1}, up), -90.0f, 1e-3f);
  EXPECT_NEAR(EnemyCarNum::SignedAngle({0, 0, -1}, {0, 0, 1}, up), 180.0f, 1e-3f);  // zero cross: positive
  // A zero vector has no direction, and normalizing it would give NaN, which fails this
  // comparison. The expected result is a plain 0.
  EXPECT_EQ(EnemyCarNum::SignedAngle({0, 0, 0}, {0, 0, 1}, up), 0.0f);
}

TEST(Cars, ColliderStates_GiveEachColliderItsFlagBack_AndReportANewOne) {
  BoardWorld world;
  EnemyCar* car = world.Car(8, {0.0f, 20.0f});
  auto& state = *car->gameObject().GetComponent<GameLogic::ColliderState>();
  auto* body = car->transform().Find("car_body")->gameObject().GetComponent<runtime::BoxCollider>();
  // The collider has to start solid, otherwise finding it a trigger after SaveCollider would prove
  // nothing.
  ASSERT_FALSE(body->isTrigger());
  state.SaveCollider();
  EXPECT_TRUE(body->isTrigger());
  // Added after the save, so no flag was remembered for it. RecoverCollider must report it, leave
  // it as it is and still restore the body.
  auto& added = car->transform().Find("numbers")->gameObject().AddComponent<runtime::BoxCollider>();
  added.SetTrigger(false);
  runtime::Log::Capture capture;
  state.RecoverCollider();
  EXPECT_FALSE(body->isTrigger());
  EXPECT_FALSE(added.isTrigger());
  EXPECT_EQ(capture.Errors(), std::vector<std::string>{" recover single Collider  error"});
}

TEST(Cars, TailEffects_AndExplosionKinds) {
  BoardWorld world;
  EnemyCar* car = world.Car(8, {0.0f, 20.0f});
  runtime::GameObject* go = &car->gameObject();
  ASSERT_NE(Utils::CarUtil::AddCarEffect(go, Utils::CarUtil::kCarSmoke, true), nullptr);
  // The second effect goes on the same tail as the smoke. The single child found below shows that
  // it replaces the earlier effect and does not stack with it.
  ASSERT_NE(Utils::CarUtil::AddCarEffect(go, Utils::CarUtil::kCarNitrogen, true), nullptr);
  world.Frames(1);
  runtime::Transform* tail = Utils::CarUtil::GetTailFlame(go);
  ASSERT_EQ(tail->childCount(), 1);
  EXPECT_EQ(tail->GetChild(0)->gameObject().name(), "Prefab_Effects_CarNitrogen");
  const auto& cfg = *world.logic().GameConfig;
  // The kind is cast from a bare 7, and it must resolve to the merge explosion's power and radius.
  const auto seven = Utils::ForceUtil::ExplosionOf(static_cast<GameLogic::ExplosionForceType>(7));
  EXPECT_EQ(seven.force, cfg.mergeExplosionPower);
  EXPECT_EQ(seven.radius, cfg.mergeExplosionRadius);
  EXPECT_EQ(Utils::ForceUtil::ExplosionOf(GameLogic::ExplosionForceType::powerUp).force, cfg.powerUpExplosionPower);
}

}  // namespace
