// The level flow on the real board: the fresh board, the tick, passing a level (show, rush, next
// board from the filtered snapshot), failing it and continuing, a new car skin, and a stored board
// that survives a restart or is damaged.
#include <cmath>
#include <functional>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "game/board/CarSingleLevel.h"
#include "game/board/Game.h"
#include "game/board/GameConfig.h"
#include "game/cars/DragController.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/GameGenerate.h"
#include "game/cars/HeroCar.h"
#include "game/cars/MergeEnemyGenerate.h"
#include "game/cars/RushCarGenerate.h"
#include "game/profile/UserQuaroManager.h"
#include "game/records/UserDataJson.h"
#include "game/records/UserDataText.h"
#include "runtime/core/Core.h"
#include "runtime/physics/BoxCollider.h"
#include "runtime/physics/Rigidbody.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Material.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/services/Json.h"
#include "runtime/services/KeyValueStore.h"
#include "tests/game/board/BoardWorld.h"
#include "tests/support/ProfileAccess.h"

namespace {

using boardtest::BoardOptions;
using boardtest::BoardWorld;
using boardtest::WithRecord;
using GameLogic::EnemyCar;

void Crash(BoardWorld& world, int32_t number, float z) {
  world.Car(number, {0.0f, z});
  EnemyCar* b = world.Car(number, {0.0f, z + 2.2f});
  world.Frames(1);
  b->gameObject().GetComponent<runtime::Rigidbody>()->SetVelocity({0, 0, -4});
}

TEST(Board, StartsWithChunksNamedForTheirLevels_AndAFreshBoardOfFourFours) {
  BoardOptions o = WithRecord([](UserData& r) { r.GameLevel = 7; });
  o.waitForBoard = false;
  BoardWorld world(o);
  ASSERT_TRUE(world.built());
  auto& levels = world.game().SingleLevelList;
  ASSERT_EQ(levels.size(), 2u);
  EXPECT_EQ(levels[0]->goLevel->name(), "Level_7");
  EXPECT_EQ(levels[1]->goLevel->name(), "Level_8");
  EXPECT_EQ(levels[0]->GameLevel(), 7);
  EXPECT_EQ(world.game().CurrentCarSingleLevel(), levels[0].get());
  EXPECT_GE(levels[0]->EnemySpawnPoints.size(), 8u);
  // One car every 0.1 s.
  world.Seconds(0.15f);
  EXPECT_EQ(world.Cars().size(), 1u);
  world.Seconds(0.5f);
  EXPECT_EQ(world.Numbers(), (std::vector<int32_t>{4, 4, 4, 4}));
  // On four different spawn points, half turned.
  std::vector<glm::vec3> spots;
  for (EnemyCar* c : world.Cars()) {
    spots.push_back(c->transform().localPosition());
    EXPECT_NEAR(std::abs(glm::dot(c->transform().forward(), glm::vec3(0, 0, -1))), 1.0f, 0.02f);
  }
  for (size_t i = 0; i < spots.size(); ++i)
    for (size_t j = i + 1; j < spots.size(); ++j) EXPECT_GT(glm::distance(spots[i], spots[j]), 1.0f);
}

TEST(Board, IsInGame_IncludesBothWalls) {
  BoardWorld world;
  GameLogic::CarSingleLevel& level = *world.game().CurrentCarSingleLevel();
  const float front = level.ColliderBlockFront->transform().position().z;
  const float back = level.collider_block_back->transform().position().z;
  runtime::GameObject* probe = runtime::GameObject::Create("probe");
  struct Case {
    float z;
    bool in;
  };
  for (const Case& c : {Case{front, true}, Case{back, true}, Case{(front + back) / 2, true}, Case{front - 0.01f, false},
                        Case{back + 0.01f, false}}) {
    probe->transform().SetPosition({0, 0, c.z});
    EXPECT_EQ(level.IsInGame(probe->transform()), c.in) << c.z;
  }
}

TEST(Board, Tick_SuppliesAHero_OnlyWhilePlaying_AndReportsTheCarCount) {
  BoardOptions o;
  o.canPlay = false;
  o.record = [](UserData& r) { r.GuideIndex = 1; };  // the guide is done
  BoardWorld world(o);
  world.Seconds(1.0f);
  EXPECT_EQ(world.Hero(), nullptr);
  EXPECT_EQ(world.events().Count("CarCountChanged"), 0);
  world.logic().CanPlay = true;
  world.Seconds(0.25f);
  ASSERT_NE(world.Hero(), nullptr);
  EXPECT_EQ(world.events().carCounts, std::vector<int32_t>{4});
  // The hero slides onto its spot behind the start line, then waits with the start line shown.
  ASSERT_NE(world.WaitingHero(), nullptr);
  EXPECT_TRUE(world.logic().GoStartLine->activeSelf());
  EXPECT_NEAR(world.Hero()->transform().localPosition().z,
              world.logic().GameGenerate->heroSpawnTrans->localPosition().z, 1e-3f);
  EXPECT_EQ(world.Hero()->gameObject().name().rfind("hero_normalCar_", 0), 0u);
}


TEST(Board, WhileANewPlayerReadsTheGuide_AHeroWaitsAtTheStartLine_AndTheNextComesOncePlayBegins) {
  BoardOptions o;
  o.canPlay = false;  // the guide is open: play begins with its start button
  BoardWorld world(o);
  ASSERT_TRUE(world.built());
  ASSERT_LE(world.record().GuideIndex, 0);
  GameLogic::HeroCar* hero = world.WaitingHero();
  ASSERT_NE(hero, nullptr);
  EXPECT_TRUE(world.logic().GoStartLine->activeSelf());
  EXPECT_NEAR(hero->transform().localPosition().z, world.logic().GameGenerate->heroSpawnTrans->localPosition().z, 1e-3f);
  // Dragged as the guide says, it follows the finger and drives off.
  auto& drag = *world.game().gameObject().GetComponentInChildren<GameLogic::DragController>();
  const glm::vec3 at = hero->transform().position();
  drag.PointerDown(world.ScreenOf(at));
  drag.Drag(world.ScreenOf({at.x + 1.5f, at.y, at.z}));
  EXPECT_GT(hero->transform().position().x, at.x + 0.5f);
  drag.PointerUp();
  EXPECT_EQ(hero->CurState(), GameLogic::HeroState::running);
  EXPECT_EQ(world.events().Count("HeroLaunched normalCar"), 1);
  // Past the start line it is one of the cars; the next one waits for play to begin.
  ASSERT_TRUE(world.Until([&] { return world.Hero() == nullptr; }, 3.0f));
  world.Seconds(1.0f);
  EXPECT_EQ(world.Hero(), nullptr);
  world.logic().CanPlay = true;
  EXPECT_NE(world.WaitingHero(), nullptr);
}

TEST(Board, CarsThatLeftTheStreet_AreRemovedOnTheLeavingCarCheck_WithoutPayingTheirCoin) {
  BoardWorld world;
  EnemyCar* gone = world.Car(8, {0.0f, 25.5f});  // behind the back wall
  gone->SetCoinCar();
  runtime::Ref<EnemyCar> ref(gone);
  world.Seconds(3.0f);
  EXPECT_TRUE(ref);  // the check runs on every 31st tick only
  world.Seconds(4.0f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(world.events().Count("CoinCarMerged"), 0);
  EXPECT_EQ(world.Numbers(), (std::vector<int32_t>{4, 4, 4, 4}));
}

TEST(Board, CoinCar_PaysWhenMerged_NotWhenTheBoardIsCleared) {
  BoardWorld world(WithRecord([](UserData& r) { r.CarMaxNumber = 256; }));
  world.ClearStreet();
  EnemyCar* a = world.Car(16, {0.0f, 16.0f});
  a->SetCoinCar();
  ASSERT_TRUE(a->IsCoinCar());
  EXPECT_GE(a->Coin, 10);
  EXPECT_LT(a->Coin, 30);
  ASSERT_TRUE(a->goCoin);
  const int32_t coin = a->Coin;
  EnemyCar* b = world.Car(16, {0.0f, 18.2f});
  world.Frames(1);
  b->gameObject().GetComponent<runtime::Rigidbody>()->SetVelocity({0, 0, -4});
  ASSERT_TRUE(world.Until([&] { return world.events().Count("CoinCarMerged") > 0; }, 2.0f));
  EXPECT_EQ(world.events().coinsPaid, std::vector<int32_t>{coin});

  EnemyCar* c = world.Car(64, {1.5f, 21.0f});
  c->SetCoinCar();
  runtime::Ref<runtime::GameObject> cCoin = c->goCoin;
  world.logic().ClearEnemy();
  world.Frames(2);
  EXPECT_EQ(world.events().Count("CoinCarMerged"), 1);
  EXPECT_FALSE(cCoin);
}

TEST(Board, ComboRule) {
  BoardWorld world;
  auto& data = *world.logic().GameData;
  // The real tables: "comboTime" 1.5 s.
  struct Step {
    float after;  // seconds since the previous merge
    bool combo;
    int32_t count;
  };
  const Step steps[] = {{0.0f, false, 0}, {0.5f, true, 1}, {1.0f, true, 2}, {2.0f, false, 0}, {0.3f, true, 1}};
  for (const Step& s : steps) {
    world.Seconds(s.after);
    EXPECT_EQ(world.logic().ShowComboTip(), s.combo) << s.after;
    EXPECT_EQ(data.ComboCount, s.count) << s.after;
  }
}

TEST(Board, MergeConsequences_CountOneMergePerLaunch_RewardsAndRating) {
  BoardWorld world;
  auto& record = world.record();
  auto& screens = world.events();
  record.ConfigQuaroS2CData.emplace();
  record.ConfigQuaroS2CData->Merge1 = 3;
  record.ConfigQuaroS2CData->B1 = 2;
  auto merge = [&](bool launched) {
    world.logic().IsAddMergeCount = launched;
    world.logic().MergeEnemy(8);
  };
  merge(true);
  EXPECT_EQ(record.MergeCount, 1);
  EXPECT_FALSE(world.logic().IsAddMergeCount);
  merge(false);  // a second merge of the same launch is not counted
  EXPECT_EQ(record.MergeCount, 1);
  merge(true);
  EXPECT_EQ(record.MergeCount, 2);
  EXPECT_EQ(screens.Count("AppraiseDue"), 1);  // exactly at B1
  // A merge that opens the lucky draw is not counted and leaves the launch's count waiting.
  screens.luckyDrawOpensOnMerge = true;
  merge(true);
  EXPECT_EQ(record.MergeCount, 2);
  EXPECT_TRUE(world.logic().IsAddMergeCount);
  screens.luckyDrawOpensOnMerge = false;
  // Nor is a merge made under the level-up screen or the lucky draw.
  screens.mergeCountHeld = true;
  merge(true);
  EXPECT_EQ(record.MergeCount, 2);
  screens.mergeCountHeld = false;
  merge(true);
  EXPECT_EQ(record.MergeCount, 3);
  // Merge reward asked for at 3 (Merge1), the direct reward otherwise.
  // Every counted merge asks the server for a reward of one kind or the other.
  EXPECT_EQ(world.http().Requests().size(), 3u);
  EXPECT_EQ(screens.Count("AppraiseDue"), 1);
  // 2048: counted and uploaded even when it is no new maximum.
  const int32_t before = record.Car2048Count;
  const size_t requests = world.http().Requests().size();
  world.logic().MergeEnemy(2048);
  EXPECT_EQ(record.Car2048Count, before + 1);
  EXPECT_EQ(screens.Count("Car2048CountChanged"), 1);
  EXPECT_GT(world.http().Requests().size(), requests);
}

TEST(Board, DirectMergeReward_FliesCashOnlyWhenSomethingWasCredited) {
  const struct {
    const char* body;
    int flights;
  } cases[] = {
      {R"({"resCode":"SUC-ERR","resData":{"amount":"0.01","balance":"1.01"}})", 1},
      {R"({"resCode":"SUC-ERR","resData":{"amount":"0.00","balance":"1.00"}})", 0},
  };
  for (const auto& c : cases) {
    BoardWorld world;
    world.record().ConfigQuaroS2CData.emplace();  // no merge-reward offers: every counted merge is paid directly
    world.http().AnswerUrl("/pop/award/action", runtime::ScriptedHttpTransport::Ok(c.body));
    world.logic().IsAddMergeCount = true;
    world.logic().MergeEnemy(8);
    world.Seconds(0.5f);
    EXPECT_EQ(world.events().Count("MergeCashCredited"), c.flights) << c.body;
    EXPECT_EQ(UserQuaroManager::Instance().Wallet().CashCents(), c.flights ? 101 : 100) << c.body;
  }
}

TEST(Board, PlayerLevelUp_HoldsInputForASecondThenTellsTheScreens) {
  BoardWorld world;
  auto& users = UserQuaroManager::Instance();
  while (!users.IsCanLevelUp()) users.AddExp();
  world.logic().MergeEnemy(8);
  EXPECT_EQ(world.events().Count("InputHeld(true)"), 1);
  EXPECT_EQ(world.events().Count("PlayerLevelUp"), 0);
  world.Seconds(1.1f);
  EXPECT_EQ(world.events().Count("InputHeld(false)"), 1);
  EXPECT_EQ(world.events().Count("PlayerLevelUp"), 1);
  // With isPop false the lucky draw is not opened by a level-up merge.
  EXPECT_EQ(world.events().Count("OfferLuckyDraw(false)"), 1);
}

// Whatever happens to the board while the new maximum is shown (the player picks another car
// skin, the board is cleared), the level is still passed and play resumes.
TEST(Board, ANewMaximumShow_SurvivesASkinChangeOrAClearedBoard_AndTheLevelStillCompletes) {
  struct Case {
    const char* what;
    std::function<void(BoardWorld&)> during;
    int32_t skin;  // the car skin the next board is built from
  };
  const Case cases[] = {
      {"a new car skin",
       [](BoardWorld& w) {
         w.record().CarId = 2;
         w.logic().ChangeCarSkin();
       },
       2},
      {"the board cleared", [](BoardWorld& w) { w.logic().ClearEnemy(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BoardOptions o;
    o.record = [](UserData& r) { r.GuideIndex = 1; };
    BoardWorld world(o);  // largest number 128, game level 1
    world.ClearStreet();
    world.Car(4, {-2.0f, 21.0f});
    world.Car(8, {2.0f, 21.0f});
    world.Car(16, {-2.0f, 9.0f});
    world.Frames(10);
    ASSERT_NE(world.WaitingHero(), nullptr);
    Crash(world, 128, 15.0f);
    ASSERT_TRUE(world.Until([&] { return world.record().GameLevel == 2; }, 2.0f));
    world.Seconds(1.5f);  // the car spins in front of the camera
    c.during(world);
    auto& logic = world.logic();
    ASSERT_TRUE(world.Until([&] { return logic.CanPlay && !logic.GameData->IsLevelAnimPlaying; }, 10.0f));
    EXPECT_EQ(world.record().GameLevel, 2);
    EXPECT_EQ(world.game().RushCarContainer->childCount(), 0);
    GameLogic::HeroCar* hero = world.WaitingHero();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(world.record().CarId, c.skin);
    // The next board is the one the level pass kept: without the new maximum and the 16.
    EXPECT_EQ(world.Numbers(), (std::vector<int32_t>{4, 8}));
  }
}

TEST(Board, NewMaximum_RunsTheShowAndTheRush_ThenTheNextLevelFromTheFilteredSnapshot) {
  BoardWorld world;  // largest number 128, game level 1
  world.ClearStreet();
  world.Car(4, {-2.0f, 21.0f});
  world.Car(8, {2.0f, 21.0f});
  world.Car(16, {-2.0f, 9.0f});
  world.Car(32, {2.0f, 9.0f});
  world.Frames(10);
  ASSERT_NE(world.WaitingHero(), nullptr);
  Crash(world, 128, 15.0f);
  ASSERT_TRUE(world.Until([&] { return world.record().GameLevel == 2; }, 2.0f));
  auto& logic = world.logic();
  EXPECT_EQ(world.record().CarMaxNumber, 256);
  EXPECT_TRUE(logic.GameData->IsLevelAnimPlaying);
  EXPECT_FALSE(logic.CanPlay);
  EXPECT_EQ(logic.HeroCar.Get(), nullptr);
  EXPECT_EQ(world.game().SingleLevelList[0]->goLevel->name(), "GameLevel2");
  EXPECT_EQ(world.game().SingleLevelList[1]->goLevel->name(), "GameLevel3");
  // The next board keeps all but the two highest ranks (the show car and the 32).
  std::vector<int32_t> kept;
  for (const auto& info : world.record().EnemyKeyInfos) kept.push_back(info.CarNumber);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<int32_t>{4, 8, 16}));
  // The show: the new car rises in front of the camera.
  runtime::GameObject* show = nullptr;
  for (runtime::Transform* t : world.game().EnemyContainer->Children())
    if (t->gameObject().GetComponent<GameLogic::NewCarMax>()) show = &t->gameObject();
  ASSERT_NE(show, nullptr);
  world.Seconds(1.05f);
  EXPECT_LT(glm::distance(show->transform().position(), GameLogic::NewCarMax::kRisePoint), 0.05f);
  // The rush car comes about 4 s after the merge, then breaks the building.
  ASSERT_TRUE(world.Until([&] { return world.game().RushCarContainer->childCount() > 0; }, 4.0f));
  auto* level = world.game().CurrentCarSingleLevel();
  ASSERT_TRUE(world.Until([&] { return !level->collider_block_left->gameObject().activeSelf(); }, 4.0f));
  EXPECT_TRUE(level->ColliderBlockFront->gameObject().activeSelf());
  EXPECT_FALSE(level->collider_block_back->gameObject().activeSelf());
  EXPECT_TRUE(level->goLevelBuilding->activeSelf());
  EXPECT_FALSE(level->goStaticLevelBuilding->activeSelf());
  // The level is completed when the camera arrives: the kept cars come back, play resumes.
  ASSERT_TRUE(world.Until([&] { return logic.CanPlay; }, 5.0f));
  EXPECT_FALSE(logic.GameData->IsLevelAnimPlaying);
  EXPECT_EQ(world.events().Count("BoardRefreshed"), 1);
  EXPECT_EQ(world.game().RushCarContainer->childCount(), 0);
  EXPECT_TRUE(level->collider_block_left->gameObject().activeSelf());
  EXPECT_TRUE(level->goStaticLevelBuilding->activeSelf());
  EXPECT_NEAR(world.game().GameCamera->transform().localPosition().z, logic.GameData->OriginalCameraZ, 1e-4f);
  world.Seconds(1.0f);
  EXPECT_EQ(world.Numbers(), (std::vector<int32_t>{4, 8, 16}));
}

TEST(Board, PassingALevel_KeepsOrDropsCarsByRankAndLevel) {
  struct Case {
    int32_t gameLevel;
    std::vector<int32_t> board;
    std::vector<int32_t> kept;
  };
  const Case cases[] = {
      {3, {4, 4, 8, 16, 32}, {4, 4, 8}},
      {4, {4, 4, 8, 16, 32}, {8}},
      {2, {8, 64}, {}},            // two ranks only: a fresh board follows
      {2, {8, 8, 64, 64}, {}},
      {5, {16, 32, 64, 128}, {16, 32}},
  };
  for (const Case& c : cases) {
    BoardWorld world(WithRecord([&](UserData& r) { r.GameLevel = c.gameLevel; }));
    world.ClearStreet();
    float x = -2.2f;
    for (int32_t n : c.board) {
      world.Car(n, {x, 20.0f});
      x += 1.1f;
    }
    world.logic().GameData->SaveEnemyContainer(false);
    std::vector<int32_t> kept;
    for (const auto& info : world.record().EnemyKeyInfos) kept.push_back(info.CarNumber);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, c.kept) << "level " << c.gameLevel;
  }
}

TEST(Board, AFullStreet_HoldsInputAndOpensTheFailScreenAfterTwoSeconds_OnlyIfStillFullAndNoLevelIsBeingPassed) {
  BoardWorld world;
  world.ClearStreet();
  world.FillStreet(40);
  world.Seconds(0.3f);
  EXPECT_EQ(world.events().Count("InputHeld(true)"), 1) << "input is held while the street is full";
  world.Seconds(1.2f);
  EXPECT_EQ(world.events().Count("StreetFull"), 0);
  EXPECT_EQ(world.events().Count("InputHeld(false)"), 0);
  world.Seconds(0.8f);
  EXPECT_EQ(world.events().Count("StreetFull"), 1);
  ASSERT_EQ(world.events().Count("InputHeld(false)"), 1);
  const auto& calls = world.events().calls;
  EXPECT_LT(std::find(calls.begin(), calls.end(), "InputHeld(false)"), std::find(calls.begin(), calls.end(), "StreetFull"))
      << "input is given back before the fail screen opens";

  // A street that fills under the fail screen is not watched again: its buttons stay free.
  BoardWorld failed;
  failed.events().levelFailShown = true;
  failed.ClearStreet();
  failed.FillStreet(40);
  failed.Seconds(2.5f);
  EXPECT_EQ(failed.events().Count("InputHeld(true)"), 0);
  EXPECT_EQ(failed.events().Count("StreetFull"), 0);

  BoardWorld again;
  again.ClearStreet();
  again.FillStreet(40);
  again.Seconds(1.0f);
  again.logic().destroySingleEnemy(&again.Cars()[3]->gameObject(), true);
  again.Seconds(1.5f);
  EXPECT_EQ(again.events().Count("StreetFull"), 0);
  EXPECT_EQ(again.events().Count("InputHeld(false)"), again.events().Count("InputHeld(true)")) << "the hold ends";

  // A level being passed meanwhile: the street is cleared by the level change, not failed.
  BoardWorld passing;
  passing.ClearStreet();
  passing.FillStreet(40);
  passing.Seconds(1.0f);
  passing.logic().GameData->IsLevelAnimPlaying = true;
  passing.Seconds(1.5f);
  EXPECT_EQ(passing.events().Count("StreetFull"), 0);
}

TEST(Board, ContinueAfterAFailure_ClearsTheShareOfCars_ThenTheWholeStreet) {
  BoardWorld world(WithRecord([](UserData& r) { r.CarMaxNumber = 1024; }));
  world.ClearStreet();
  world.FillStreet(20);
  world.Frames(2);
  UserQuaroManager::Instance().PassLevelFailed();
  world.logic().LevelFailed();
  EXPECT_EQ(world.events().Count("InputHeld(true)"), 1);
  EXPECT_EQ(world.events().Count("BoardRefreshed"), 1);
  EXPECT_EQ(world.record().CarMaxNumber, 128);
  world.Seconds(0.52f);
  // clearPercent 0.3 of 20: the cars at positions 6 down to 1 show the effect.
  EXPECT_EQ(world.game().EffectContainer->childCount(), 6);
  EXPECT_EQ(world.events().Count("InputHeld(false)"), 1);
  world.Seconds(0.6f);
  EXPECT_TRUE(world.Cars().empty());
  EXPECT_TRUE(world.logic().CanPlay);
  // Nothing is placed again: the street fills only from launches.
  world.Seconds(1.0f);
  EXPECT_TRUE(world.Cars().empty());
}

TEST(Board, ANewSceneSkin_ReplacesGroundRoadsBuildingsStartLineAndDecorations_NotTheCars) {
  BoardWorld world;
  auto& game = world.game();
  auto* level = game.CurrentCarSingleLevel();
  std::vector<runtime::Ref<runtime::GameObject>> old = {
      &game.Ground->GetChild(0)->gameObject(), level->goStaticLevelBuilding, level->goLevelBuilding,
      world.logic().GoStartLine, &level->goDecorativeObjects->GetChild(0)->gameObject(),
      &level->goRoads->Find("map_road_2")->GetChild(0)->gameObject()};
  std::vector<runtime::Ref<EnemyCar>> cars;
  for (EnemyCar* c : world.Cars()) cars.emplace_back(c);
  auto roadColour = [&] {
    auto* asphalt = level->goRoads->Find("map_road_1")->GetChild(0)->Find("asphalt");
    return asphalt->gameObject().GetComponent<runtime::MeshRenderer>()->drawMaterial()->color();
  };
  const glm::vec4 before = roadColour();
  world.record().SceneId = 3;
  world.logic().SceneChanged();
  world.Frames(1);
  for (auto& o : old) EXPECT_FALSE(o);
  EXPECT_NE(roadColour(), before);
  EXPECT_EQ(game.Ground->childCount(), 1);
  EXPECT_EQ(level->goDecorativeObjects->childCount(), 3);
  EXPECT_TRUE(world.logic().GoStartLine);
  for (auto& c : cars) EXPECT_TRUE(c);
  EXPECT_EQ(world.Cars().size(), cars.size());
}

TEST(Board, SurvivesASaveAndARestart_PositionsNumbersAndCoins) {
  std::string saved;
  std::vector<std::pair<int32_t, glm::vec3>> before;
  {
    BoardWorld world;
    world.ClearStreet();
    world.Car(8, {-1.5f, 12.0f})->SetCoinCar();
    world.Car(32, {1.2f, 18.0f});
    EnemyCar* turned = world.Car(256, {0.0f, 21.0f});
    turned->transform().SetLocalRotation(glm::angleAxis(glm::radians(70.0f), glm::vec3(0, 1, 0)));
    world.Seconds(1.0f);
    for (EnemyCar* c : world.Cars()) before.emplace_back(c->CarNumber, c->transform().position());
    UserQuaroManager::Instance().Links.SaveEnemyContainer = [] {
      GameLogic::QuaroGameLogicManager::Instance().SaveBoard();
    };
    ASSERT_TRUE(UserQuaroManager::Instance().SaveData());
    saved = UserQuaroManager::Instance().Store()->GetString(UserQuaroManager::kUserDataKey);
  }
  ASSERT_FALSE(saved.empty());
  BoardOptions o = WithRecord([&](UserData& r) {
    auto read = runtime::FromJsonText<UserData>(saved);
    ASSERT_TRUE(read.has_value());
    r = std::move(*read);
    r.DeserializeObject();
  });
  BoardWorld world(o);
  ASSERT_EQ(world.Cars().size(), before.size());
  for (const auto& [number, at] : before) {
    bool found = false;
    for (EnemyCar* c : world.Cars()) {
      if (c->CarNumber != number) continue;
      found = true;
      EXPECT_LT(glm::distance(c->transform().position(), at), 0.05f) << number;
      EXPECT_EQ(c->IsCoinCar(), number == 8) << number;
      if (number == 256)
        EXPECT_NEAR(std::abs(glm::dot(c->transform().localRotation(),
                                      glm::angleAxis(glm::radians(70.0f), glm::vec3(0, 1, 0)))),
                    1.0f, 1e-3f);
    }
    EXPECT_TRUE(found) << number;
  }
}

TEST(Board, SavingWhileTheBoardIsStillBeingPlaced_KeepsTheWholeStoredBoard) {
  BoardOptions o = WithRecord([](UserData& r) {
    for (int i = 0; i < 6; ++i)
      r.EnemyKeyInfos.emplace_back(GameLogic::TransformCopy({-2.0f + 0.8f * i, 0, 14}, glm::quat(1, 0, 0, 0), glm::vec3(1)),
                                   8 << (i % 3), false);
    for (auto& e : r.EnemyKeyInfos) e.ToCustomVector3S();
  });
  o.waitForBoard = false;
  BoardWorld world(o);
  world.Seconds(0.25f);
  world.logic().SaveBoard();
  EXPECT_EQ(world.record().EnemyKeyInfos.size(), 6u);
  world.Seconds(1.0f);
  EXPECT_EQ(world.Cars().size(), 6u);
}

// A stored stack goes back bottom first, so each car is placed onto the one it stood on.
TEST(Board, AStoredBoard_IsPlacedBottomFirst) {
  BoardOptions o = WithRecord([](UserData& r) {
    auto car = [](int32_t number, float y) {
      GameLogic::EnemyKeyInfo info(GameLogic::TransformCopy({0.5f, y, 14}, glm::quat(1, 0, 0, 0), glm::vec3(1)), number, false);
      info.ToCustomVector3S();
      return info;
    };
    r.EnemyKeyInfos = {car(64, 1.8f), car(16, 0.0f), car(32, 0.9f)};
  });
  o.waitForBoard = false;
  o.canPlay = false;
  BoardWorld world(o);
  ASSERT_TRUE(world.built());
  ASSERT_TRUE(world.Until([&] { return world.Cars().size() == 3; }, 2.0f));
  std::vector<int32_t> placed;  // in the order they came onto the street
  for (const GameLogic::EnemyCar* car : world.Cars()) placed.push_back(car->CarNumber);
  EXPECT_EQ(placed, (std::vector<int32_t>{16, 32, 64}));
}

TEST(Board, ADamagedStoredBoard_PlacesTheKnownCars_AndLogsTheRest) {
  runtime::Log::Capture capture;
  BoardOptions o = WithRecord([](UserData& r) {
    auto car = [](int32_t number, glm::vec3 at) {
      GameLogic::EnemyKeyInfo info(GameLogic::TransformCopy(at, glm::quat(1, 0, 0, 0), glm::vec3(1)), number, false);
      info.ToCustomVector3S();
      return info;
    };
    r.EnemyKeyInfos.push_back(car(16, {-1, 0, 12}));
    r.EnemyKeyInfos.push_back(car(17, {0, 0, 12}));  // not a car number
    r.EnemyKeyInfos.push_back(car(2, {0, 0, 13}));
    GameLogic::EnemyKeyInfo noPlace;
    noPlace.CarNumber = 8;  // never had a placement
    r.EnemyKeyInfos.push_back(noPlace);
    r.EnemyKeyInfos.push_back(car(32, {NAN, 0, 14}));
    r.EnemyKeyInfos.push_back(car(64, {1, 0, 20}));
    for (int i = 0; i < 500; ++i) r.EnemyKeyInfos.push_back(car(4, {-2.5f + (i % 6), 0.0f + i * 0.01f, 6 + (i % 16)}));
  });
  o.waitForBoard = false;
  o.canPlay = false;  // no merges among the placed cars: every placed car stays to be counted
  BoardWorld world(o);
  ASSERT_TRUE(world.built());
  world.Seconds(0.3f);
  const size_t stored = world.record().EnemyKeyInfos.size();
  EXPECT_EQ(stored, GameLogic::GameData::kMaxStoredCars);
  EXPECT_EQ(world.record().EnemyKeyInfos[0].CarNumber, 16);
  EXPECT_EQ(world.record().EnemyKeyInfos.back().CarNumber, 4);
  size_t skipped = 0;
  for (const auto& e : capture.Errors()) skipped += e.find("stored board: car") != std::string::npos;
  EXPECT_EQ(skipped, 506 - GameLogic::GameData::kMaxStoredCars);
  world.Seconds(stored * 0.1f + 1.0f);
  EXPECT_EQ(world.Cars().size(), stored);
}

}  // namespace

namespace {

// The player record can be replaced while the board is being placed (a fresh start, a tool):
// the placement goes on from the record in place, never from the one that is gone.
TEST(Board, ThePlayerRecordReplacedWhileTheBoardIsPlaced_PlacementGoesOnFromTheNewRecord) {
  auto car = [](int32_t number, glm::vec3 at) {
    GameLogic::EnemyKeyInfo info(GameLogic::TransformCopy(at, glm::quat(1, 0, 0, 0), glm::vec3(1)), number, false);
    info.ToCustomVector3S();
    return info;
  };
  BoardOptions o;
  o.record = [&](UserData& r) {
    r.GuideIndex = 1;
    for (int i = 0; i < 6; ++i) r.EnemyKeyInfos.push_back(car(16, {-2.5f + i, 0, 12}));
  };
  o.waitForBoard = false;
  o.canPlay = false;  // no merges: every placed car stays to be counted
  BoardWorld world(o);
  ASSERT_TRUE(world.built());
  world.Seconds(0.25f);  // two of six placed
  ASSERT_EQ(world.Numbers(), (std::vector<int32_t>{16, 16}));
  auto replacement = std::make_unique<UserData>();
  replacement->GuideIndex = 1;
  for (int i = 0; i < 6; ++i) replacement->EnemyKeyInfos.push_back(car(64, {-2.5f + i, 0, 18}));
  ProfileTestAccess::Slot() = std::move(replacement);
  world.Seconds(1.0f);
  EXPECT_EQ(world.Numbers(), (std::vector<int32_t>{16, 16, 64, 64, 64, 64}));
  EXPECT_EQ(world.logic().GameData->EnemyKeyInfoList(), &world.record().EnemyKeyInfos);
}

}  // namespace
