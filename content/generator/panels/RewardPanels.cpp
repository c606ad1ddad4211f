// Templates of the prize list, the gain show, the merge reward and the new player's gift.
#include "content/generator/Template.h"
#include "content/generator/panels/RewardParts.h"

using namespace content;
using namespace rewardui;

QUARO_TEMPLATE("Prefab/Panels/GetQuaroPanel") {
  Node root = PanelRoot("GetQuaroPanel");
  Node& main = Card(root, 940, 860, 401);
  Label(main, "Hint", 0, 230, 800, 80, "", 44, kInkSoft, "MiddleCenter", 424);
  Node& row = Box(main, "Items", 0, 0, 860, 380);
  // The group places the items but leaves their sizes alone, so each keeps its own 300 x 360. Two
  // items with the spacing take 620 of the 860 width; a third would need 940 and run over.
  row.Add("HorizontalLayoutGroup", {{"spacing", 20}, {"childAlignment", "MiddleCenter"},
                                    {"childControlWidth", false}, {"childControlHeight", false},
                                    {"childForceExpandWidth", false}, {"childForceExpandHeight", false}});
  Node& item = Box(row, "GetItem", 0, 0, 300, 360);
  // The glow is 30 px wider than the item and sticks out 15 on each side. With a spacing of 20,
  // the glows of two neighbours overlap by 10.
  Pic(item, "Glow", 0, 30, 330, 330, kGlow);
  Pic(item, "Icon", 0, 30, 140, 140, kCash);
  Label(item, "Count", 0, -140, 300, 80, "+1", 56, kInk);
  // These paths start at the panel's root too, although the component sits on the item itself.
  item.Add("GetItem", {{"Glow", Ref("main/Items/GetItem/Glow")},
                       {"Icon", Ref("main/Items/GetItem/Icon")},
                       {"Count", Ref("main/Items/GetItem/Count")}});
  Btn(main, "GetBtn", 0, -300, 520, 150, kBtnGreen, 5);
  root.Component("GetQuaroPanel")->update({{"GetBtn", Ref("main/GetBtn")}, {"GetItem", Ref("main/Items/GetItem")}});
  return root;
}

QUARO_TEMPLATE("Prefab/Panels/RewardQuaroPanel") {
  // With `dim` false the board behind stays fully visible, while the root's clear image still
  // takes the touches.
  Node root = PanelRoot("RewardQuaroPanel", false);
  // "main" is made with Box instead of Card, so this panel has no card picture and no title. The
  // name stays the same, and the Ref paths begin with it as in the other panels.
  Node& main = Box(root, "main", 0, 120, 760, 520);
  Pic(main, "Glow", 0, 0, 620, 620, kGlow);
  Node& gold = Box(main, "Gold", 0, 90, 700, 200);
  Node& goldImage = Pic(gold, "GoldImage", -150, 0, 200, 160, kCash);
  goldImage.Add("GoldUtil", {{"IsDui", true}});
  Label(gold, "GoldText", 110, 0, 400, 120, "", 80, kCashInk, "MiddleLeft");
  // The coin row ends 10 px below the cash row: one spans -10 to 190 in height, the other -220 to
  // -20.
  Node& coin = Box(main, "Coin", 0, -120, 700, 200);
  Pic(coin, "CoinImage", -150, 0, 200, 160, kCoin);
  Label(coin, "CoinText", 110, 0, 400, 120, "", 80, kCoinInk, "MiddleLeft");
  root.Component("RewardQuaroPanel")
      ->update({{"GoldImage", Ref("main/Gold/GoldImage")}, {"CoinImage", Ref("main/Coin/CoinImage")},
                {"GoldText", Ref("main/Gold/GoldText")}, {"CoinText", Ref("main/Coin/CoinText")}});
  return root;
}

QUARO_TEMPLATE("Prefab/Panels/MergeRewardQuaroPanel") {
  Node root = PanelRoot("MergeRewardQuaroPanel");
  Node& main = Card(root, 940, 1000, 424);
  Pic(main, "Glow", 0, 120, 520, 520, kGlow);
  Node& cash = Pic(main, "Cash", 0, 140, 260, 208, kCash);
  cash.Add("GoldUtil", {{"IsDui", true}});
  // The inset is sliced so that its corners keep their shape at 560 x 130. The number is its
  // child, which is why the Ref below goes through "Amount".
  Node& amount = Pic(main, "Amount", 0, -90, 560, 130, kInset, true);
  Label(amount, "GoldCount", 0, 0, 520, 110, "", 72, kCashInk);
  // The video button spans -325 to -175 and the plain link below it -465 to -345, which leaves 20
  // px between the two touch areas.
  Node& twice = Btn(main, "DoubleGetBtn", 0, -250, 620, 150, kBtnOrange, 404);
  Pic(twice, "Video", -240, 6, 72, 72, kVideo);
  Node& plain = Box(main, "GetBtn", 0, -405, 440, 120);
  // As with the decline link of the coin gifts, a clear image gives the text its touch area.
  plain.Add("Image", {{"color", Color("#00000000")}});
  plain.Add("Button");
  Label(plain, "Text", 0, 0, 440, 110, "", 46, kInkSoft, "MiddleCenter", 405);
  // No close cross is built here, so the component gets only the two claim buttons and the amount.
  root.Component("MergeRewardQuaroPanel")
      ->update({{"DoubleGetBtn", Ref("main/DoubleGetBtn")}, {"GetBtn", Ref("main/GetBtn")},
                {"GoldCount", Ref("main/Amount/GoldCount")}});
  return root;
}

QUARO_TEMPLATE("Prefab/Panels/NewPeoplePopupQuaroPanel") {
  Node root = PanelRoot("NewPeoplePopupQuaroPanel");
  Node& main = Card(root, 940, 980, 421);
  Pic(main, "Glow", 0, 110, 540, 540, kGlow);
  Pic(main, "Gift", 0, 110, 300, 300, kGift);
  Node& amount = Pic(main, "Amount", 0, -140, 560, 130, kInset, true);
  Label(amount, "Count", 0, 0, 520, 110, "", 72, kCashInk);
  // The single button of this panel; there is neither a close cross nor a decline link beside it.
  Btn(main, "FreeGetBtn", 0, -330, 520, 150, kBtnGreen, 405);
  // "Count" lies inside the inset, so its path has one more step than the button's.
  root.Component("NewPeoplePopupQuaroPanel")
      ->update({{"FreeGetBtn", Ref("main/FreeGetBtn")}, {"Count", Ref("main/Amount/Count")}});
  return root;
}
