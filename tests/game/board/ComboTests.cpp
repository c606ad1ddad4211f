// The combo text: quick merges in a row show "Combo xN", one text at a time, each for a second.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/board/ComboTip.h"
#include "game/board/GameData.h"
#include "runtime/core/Core.h"
#include "runtime/ui/Text.h"
#include "game/tables/TextTable.h"
#include "tests/game/board/BoardWorld.h"

namespace {

using boardtest::BoardWorld;
using GameLogic::ComboTip;

void Collect(runtime::Transform& t, std::vector<ComboTip*>& out) {
  if (t.gameObject().IsDestroyPending()) return;
  if (auto* tip = t.gameObject().GetComponent<ComboTip>()) out.push_back(tip);
  for (runtime::Transform* c : t.Children()) Collect(*c, out);
}

// The combo texts on show, anywhere in the scene.
std::vector<std::string> Tips(BoardWorld& world) {
  std::vector<ComboTip*> tips;
  for (runtime::GameObject* root : world.scene().Roots()) Collect(root->transform(), tips);
  std::vector<std::string> out;
  for (ComboTip* t : tips) out.push_back(t->Text ? t->Text->text : "(no text)");
  return out;
}

TEST(Combo, QuickMergesCountUp_OneTextAtATime_TheNewestReplacingTheOlder_EachGoneAfterASecond) {
  BoardWorld world;
  TextLanguage::SetSource([] { return std::string("en"); });  // the shipped table reads zh otherwise
  ASSERT_TRUE(world.built());
  auto& logic = world.logic();
  // A first merge starts the count and shows nothing.
  EXPECT_FALSE(logic.ShowComboTip());
  world.Frames(1);
  EXPECT_TRUE(Tips(world).empty());
  // Within the combo time (1.5 s): the count rises.
  world.Seconds(0.5f);
  EXPECT_TRUE(logic.ShowComboTip());
  world.Frames(1);
  EXPECT_EQ(Tips(world), std::vector<std::string>{"Combo x1"});
  world.Seconds(0.4f);
  EXPECT_TRUE(logic.ShowComboTip());
  world.Frames(1);
  EXPECT_EQ(Tips(world), std::vector<std::string>{"Combo x2"});
  EXPECT_EQ(logic.GameData->ComboCount, 2);
  // The newer text keeps its full second: the older one's end does not take it away.
  world.Seconds(0.7f);
  EXPECT_EQ(Tips(world), std::vector<std::string>{"Combo x2"});
  world.Seconds(0.4f);
  EXPECT_TRUE(Tips(world).empty());
  // After a pause longer than the combo time the count starts again and nothing shows.
  world.Seconds(1.0f);
  EXPECT_FALSE(logic.ShowComboTip());
  world.Frames(1);
  EXPECT_TRUE(Tips(world).empty());
  EXPECT_EQ(logic.GameData->ComboCount, 0);
}

TEST(Combo, TheTextShowsOverTheStreet_UnderTheScreens) {
  BoardWorld world;
  ASSERT_TRUE(world.built());
  // The UI scene's canvases, bottom to top: the game's, the screens', the top one.
  runtime::GameObject& game = *world.scene().CreateGameObject("GameCanvas");
  world.scene().CreateGameObject("PanelCanvas");
  runtime::GameObject& top = *world.scene().CreateGameObject("TopCanvas");
  auto& logic = world.logic();
  logic.ShowComboTip();
  world.Seconds(0.3f);
  ASSERT_TRUE(logic.ShowComboTip());
  world.Frames(1);
  ASSERT_EQ(game.transform().childCount(), 1);
  EXPECT_NE(game.transform().GetChild(0)->gameObject().GetComponent<ComboTip>(), nullptr);
  EXPECT_EQ(top.transform().childCount(), 0);
}

}  // namespace
