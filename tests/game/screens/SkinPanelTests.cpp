// Skins: each cell's state (locked, for sale, owned, selected), buying, selecting and putting the
// skin on the board.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/screens/SkinPanel.h"
#include "game/tables/TableQuaroManager.h"
#include "game/ui/UIQuaroManager.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"
#include "runtime/assets/Resources.h"
#include "runtime/render/ImageIO.h"
#include "runtime/render/Sprite.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "tests/game/screens/RewardWorld.h"

using rewardtest::Press;
using rewardtest::RewardWorld;
using rewardtest::TestHud;
using State = SkinCell::State;

namespace {

// The skins these tests describe, whatever the shipped table holds: cars unlock at levels 1, 3,
// 5, 8, ... for 0, 300, 600, 1000, ... coins, scenes at 1, 6, 12, 18.
std::vector<UnlockInfo> TestSkins() {
  std::vector<UnlockInfo> list;
  const int carLevels[] = {1, 3, 5, 8, 11, 15, 20, 25}, carCoins[] = {0, 300, 600, 1000, 1500, 2200, 3000, 4000};
  const int sceneLevels[] = {1, 6, 12, 18}, sceneCoins[] = {0, 800, 1800, 2800};
  int id = 1;
  // The running id goes on from cars to scenes, while the unlock id starts again at 1 in each
  // family. Index 2 gives car {3, 5, "car", 3, 203, 600}, and scene index 1 gives {10, 6, "scene",
  // 2, 302, 800}.
  for (int i = 0; i < 8; ++i) list.push_back({id++, carLevels[i], "car", i + 1, 201 + i, carCoins[i]});
  for (int i = 0; i < 4; ++i) list.push_back({id++, sceneLevels[i], "scene", i + 1, 301 + i, sceneCoins[i]});
  return list;
}

// A player at level 5 who owns car skins 1 and 2 and drives 2, with the skins above.
struct SkinWorld : RewardWorld {
  std::vector<bool> applied;  // true: a car skin, false: a scene
  std::filesystem::path pictures;
  std::vector<UnlockInfo> shipped;  // put back when the test ends
  SkinWorld() {
    UnlockTable& skins = *TableQuaroManager::Instance().UnlockTable;
    // The table is shared by the whole process, so the shipped rows are saved before they are
    // overwritten.
    shipped = skins.list;
    skins.list = TestSkins();
    // Init has to run again after the rows change, because the table keeps separate car and scene
    // lists besides this one.
    skins.Init();
    // A small picture for every skin, in a content folder of this test's own.
    static int serial = 0;
    // The process id keeps test processes running side by side apart, and the serial does the same
    // for several worlds within one process.
    pictures = std::filesystem::temp_directory_path() / ("quaro-skins-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    // 4 by 4 pixels of four bytes each make 64 bytes, all of the same value.
    const std::vector<uint8_t> pixel(4 * 4 * 4, 200);
    for (const char* family : {"Atlas/Cars/car_", "Atlas/Scenes/scene_"})
      for (int id = 1; id <= 8; ++id) {
        const auto file = pictures / (family + std::to_string(id) + ".png");
        std::filesystem::create_directories(file.parent_path());
        runtime::WritePng(file.string(), 4, 4, pixel.data());
      }
    runtime::Resources::AddRoot(pictures.string());
    // The refresh comes after the files are written and the root is added, so that the new
    // pictures can be found.
    runtime::Resources::Refresh();
    // Level 5 with 600 coins is exactly what car 3 asks for, which puts the tests on the edge of
    // both conditions.
    record().Level = 5;
    record().Coin = 600;
    record().GetCarIds = {1, 2};
    record().CarId = 2;
    record().GetSceneIds = {1};
    record().SceneId = 1;
    // Replaces putting the skin on a board, which this world does not have, by a note of which
    // family was applied. The hook points into this object, and the base destructor clears it.
    SkinPanel::ApplySkin = [this](bool isCar) { applied.push_back(isCar); };
  }
  ~SkinWorld() {
    UnlockTable& skins = *TableQuaroManager::Instance().UnlockTable;
    skins.list = shipped;
    skins.Init();
    // With an error code, a folder that cannot be removed does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(pictures, ignored);
  }
  // Cells take their state from the record, so a test sets level and coins before calling this.
  // The 0.3 s give the panel time to open before anything is pressed.
  SkinPanel* Open(bool isCar) {
    SkinPanel* panel = ui().ShowPanel<SkinPanel>(isCar);
    Seconds(0.3f);
    return panel;
  }
  // Looks up by unlock id, not by position in the panel. A missing cell is reported, and the first
  // cell is returned because a reference is needed, so the panel must have at least one.
  SkinCell& Cell(SkinPanel* panel, int unlockId) {
    for (auto& cell : panel->Cells())
      if (cell->unlockId() == unlockId) return *cell;
    ADD_FAILURE() << "no cell " << unlockId;
    return *panel->Cells().front();
  }
};

// Looks only at the node's own flag, so a node under a hidden parent still counts as shown. An
// unset reference counts as hidden.
bool Shown(const runtime::Ref<runtime::GameObject>& node) { return node && node->activeSelf(); }
bool Shown(const runtime::Ref<runtime::Text>& label) { return label && label->gameObject().activeSelf(); }

TEST(SkinPanel, EachCellShowsItsState) {
  SkinWorld w;
  SkinPanel* panel = w.Open(true);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->Title->text, "Cars");
  ASSERT_EQ(panel->Cells().size(), 8u) << "one cell per car skin of the table";
  EXPECT_FALSE(panel->SkinCell->gameObject().activeSelf()) << "the template stays hidden";

  struct Expect {
    int id;
    State state;
    const char* background;
    bool lock, selected, name, price;
    const char* text;  // the name or the price
  };
  // One cell for each state. Car 4 needs level 8 and is locked at level 5, while car 3 needs
  // exactly level 5 and is already for sale.
  const Expect cells[] = {
      {1, State::Owned, "Atlas/SkinPanel/bg_car_normal", false, false, true, false, "Classic"},
      {2, State::Selected, "Atlas/SkinPanel/bg_car_selected", false, true, true, false, "Taxi"},
      {3, State::ForSale, "Atlas/SkinPanel/bg_car_cost", false, false, false, true, "600"},  // level 5 = player's
      {4, State::Locked, "Atlas/SkinPanel/bg_skin_lock", true, false, true, false, "Unlocks at level 8"},
  };
  for (const Expect& e : cells) {
    SCOPED_TRACE(e.id);
    SkinCell& cell = w.Cell(panel, e.id);
    EXPECT_EQ(cell.state(), e.state);
    // Find gives null for an unknown sprite, and two nulls would compare equal below, so the
    // picture is first shown to exist.
    ASSERT_NE(runtime::Sprite::Find(e.background), nullptr);
    EXPECT_EQ(cell.BG->gameObject().GetComponent<runtime::Image>()->sprite(), runtime::Sprite::Find(e.background));
    ASSERT_NE(runtime::Sprite::Find("Atlas/Cars/car_" + std::to_string(e.id)), nullptr);
    EXPECT_EQ(cell.Icon->sprite(), runtime::Sprite::Find("Atlas/Cars/car_" + std::to_string(e.id)));
    EXPECT_EQ(cell.Icon->color, e.state == State::Locked ? glm::vec4(0, 0, 0, 1) : glm::vec4(1)) << "locked: a silhouette";
    EXPECT_EQ(Shown(cell.Lock), e.lock);
    EXPECT_EQ(Shown(cell.Selected), e.selected);
    EXPECT_EQ(Shown(cell.Name), e.name);
    // The price is hidden through the parent of its label, so the parent's flag is checked and not
    // the label's own.
    EXPECT_EQ(cell.Coin->transform().parent()->gameObject().activeSelf(), e.price);
    EXPECT_EQ(e.price ? cell.Coin->text : cell.Name->text, e.text);
  }
}

// The price equals the purse: 600 - 600 leaves 0, which shows that the comparison lets an equal
// amount through.
TEST(SkinPanel, BuyingWithExactlyEnoughCoinsOwnsSelectsAndAppliesIt) {
  SkinWorld w;
  SkinPanel* panel = w.Open(true);
  Press(w, w.Cell(panel, 3).BG);
  EXPECT_EQ(w.record().Coin, 0);
  EXPECT_EQ(w.record().GetCarIds, (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(w.record().CarId, 3);
  EXPECT_EQ(w.applied, (std::vector<bool>{true}));
  // The HUD hears of the purchase once, as a negative change without a tip. The message to the
  // player comes from the pop tip checked next.
  EXPECT_EQ(TestHud::calls, (std::vector<std::string>{"coin quiet -600"}));
  EXPECT_EQ(w.Tips(), (std::vector<std::string>{"Purchase successful!"}));
  // Closing takes some time, so more frames run before the panel is expected to be gone.
  w.Seconds(0.3f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<SkinPanel>());
}

TEST(SkinPanel, TooFewCoinsOrALockedSkinOnlyTellsWhy) {
  struct Case {
    int coins, id;
    const char* tip;
  };
  // 599 is one coin short of car 3's price. For car 4 there are 5000 coins against a price of
  // 1000, so only the level can be the reason for refusing.
  for (const Case& c : {Case{599, 3, "Not enough coins."}, Case{5000, 4, "Locked: reach the required level first."}}) {
    SCOPED_TRACE(c.id);
    // Each case gets a world of its own, so the first case's tip cannot show up in the second
    // one's list.
    SkinWorld w;
    w.record().Coin = c.coins;
    SkinPanel* panel = w.Open(true);
    Press(w, w.Cell(panel, c.id).BG);
    EXPECT_EQ(w.Tips(), (std::vector<std::string>{c.tip}));
    EXPECT_EQ(w.record().Coin, c.coins);
    EXPECT_EQ(w.record().GetCarIds, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(w.record().CarId, 2);
    EXPECT_TRUE(w.applied.empty());
    w.Seconds(0.3f);
    EXPECT_TRUE(w.ui().IsOpenUIPanel<SkinPanel>());
  }
}

TEST(SkinPanel, AnOwnedSkinIsSelectedAndApplied_TheSelectedOneOnlyCloses) {
  SkinWorld w;
  SkinPanel* panel = w.Open(true);
  // Car 2 is the one being driven. Pressing it closes the panel, and the empty list shows that
  // nothing was applied.
  Press(w, w.Cell(panel, 2).BG);
  w.Seconds(0.3f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<SkinPanel>());
  EXPECT_TRUE(w.applied.empty()) << "the skin on the board is not put on again";

  // The first press closed the panel, so it is opened again and the pointer is taken anew.
  panel = w.Open(true);
  Press(w, w.Cell(panel, 1).BG);
  EXPECT_EQ(w.record().CarId, 1);
  EXPECT_EQ(w.applied, (std::vector<bool>{true}));
  // Car 1 is already owned, so choosing it costs nothing.
  EXPECT_EQ(w.record().Coin, 600);
  w.Seconds(0.3f);
  EXPECT_FALSE(w.ui().IsOpenUIPanel<SkinPanel>());
}

TEST(SkinPanel, ScenesAreTheirOwnListWithTheSameIds) {
  SkinWorld w;
  // Scene 2 needs level 6 and costs 800, so the default player, at level 5 with 600 coins, could
  // not buy it.
  w.record().Level = 6;
  w.record().Coin = 1000;
  SkinPanel* panel = w.Open(false);
  EXPECT_EQ(panel->Title->text, "Scenes");
  ASSERT_EQ(panel->Cells().size(), 4u);
  SkinCell& desert = w.Cell(panel, 2);
  EXPECT_EQ(desert.state(), State::ForSale) << "car 2 is owned, scene 2 is not";
  EXPECT_EQ(desert.BG->gameObject().GetComponent<runtime::Image>()->sprite(), runtime::Sprite::Find("Atlas/SkinPanel/bg_scene_cost"));
  ASSERT_NE(runtime::Sprite::Find("Atlas/Scenes/scene_2"), nullptr);
  EXPECT_EQ(desert.Icon->sprite(), runtime::Sprite::Find("Atlas/Scenes/scene_2"));
  Press(w, desert.BG);
  EXPECT_EQ(w.record().SceneId, 2);
  EXPECT_EQ(w.record().GetSceneIds, (std::vector<int32_t>{1, 2}));
  // The scene has the same unlock id as the car being driven, so the car fields are checked too: a
  // purchase entered in the wrong family would show here.
  EXPECT_EQ(w.record().CarId, 2);
  EXPECT_EQ(w.record().GetCarIds, (std::vector<int32_t>{1, 2}));
  // 1000 - 800 = 200.
  EXPECT_EQ(w.record().Coin, 200);
  // False stands for a scene, so the hook was told the right family, and only once.
  EXPECT_EQ(w.applied, (std::vector<bool>{false}));
}

}  // namespace
