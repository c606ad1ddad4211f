// Template of the skin screen: a grid of skin cells (locked, for sale, owned, selected).
#include "content/generator/Template.h"
#include "content/generator/panels/RewardParts.h"

using namespace content;
using namespace rewardui;

QUARO_TEMPLATE("Prefab/Panels/SkinPanel") {
  Node root = PanelRoot("SkinPanel");
  // Title id 0 keeps Card from adding its own title. The label below takes the same place, 1560 /
  // 2 - 70 = 710, under the name the panel component refers to.
  Node& main = Card(root, 1000, 1560, 0);
  Label(main, "Title", 0, 710, 700, 100, "", 58, kInk);
  CloseButton(main, 1000, 1560);
  Node& grid = Box(main, "Grid", 0, -60, 920, 1300);
  // Three cells of 280 and two gaps of 30 take 900 of the grid's 920 width.
  grid.Add("GridLayoutGroup", {{"cellSize", Vec(280, 330)}, {"spacing", Vec(30, 30)},
                               {"constraint", 1}, {"constraintCount", 3}, {"childAlignment", "UpperCenter"}});
  // The only cell in the template holds the parts for all states at once, so some overlap: the
  // name and the price tag share the same spot.
  Node& cell = Box(grid, "SkinCell", 0, 0, 280, 330);
  Node& bg = Box(cell, "BG", 0, 0, 280, 330);
  bg.Add("Image", {{"sprite", Res("Atlas/SkinPanel/bg_skin_lock")}, {"imageType", 1}});
  bg.Add("Button");
  Pic(cell, "Icon", 0, 45, 210, 200, "Atlas/SkinPanel/icon");
  Pic(cell, "Lock", 0, 30, 96, 96, kLock);
  Pic(cell, "Selected", 100, 125, 84, 84, kCheck);
  Label(cell, "Name", 0, -115, 264, 84, "", 28, kInk);
  Node& price = Pic(cell, "Price", 0, -115, 220, 70, kPriceTag, true);
  Pic(price, "CoinIcon", -70, 0, 50, 50, kSmallCoin);
  Label(price, "Coin", 25, 0, 140, 60, "", 38, "#ffe082", "MiddleCenter");
  // Paths start below the root, so renaming or moving a node above means changing them here too.
  cell.Add("SkinCell", {{"BG", Ref("main/Grid/SkinCell/BG")}, {"Icon", Ref("main/Grid/SkinCell/Icon")},
                        {"Selected", Ref("main/Grid/SkinCell/Selected")}, {"Lock", Ref("main/Grid/SkinCell/Lock")},
                        {"Coin", Ref("main/Grid/SkinCell/Price/Coin")}, {"Name", Ref("main/Grid/SkinCell/Name")}});
  root.Component("SkinPanel")
      ->update({{"CloseBtn", Ref("main/CloseBtn")}, {"Title", Ref("main/Title")},
                {"SkinCell", Ref("main/Grid/SkinCell")}});
  return root;
}
