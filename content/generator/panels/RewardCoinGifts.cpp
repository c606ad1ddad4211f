// Templates of the two coin gifts for a video: the lucky box and the daily coins.
#include "content/generator/Template.h"
#include "content/generator/panels/RewardParts.h"

using namespace content;
using namespace rewardui;

namespace {
// The video button with its play mark, the decline link and the close cross.
void GiftButtons(Node& main, float w, float h, const std::string& getName) {
  // Heights are counted from the card's lower edge, so the buttons keep their place when the
  // card's height changes. For h = 1040 the video button is centred at -270 and the decline link
  // at -415, with 10 px between them.
  CloseButton(main, w, h);
  // The panels call this button by different names, and the caller's Ref path must repeat the name
  // given here.
  Node& get = Btn(main, getName, 0, -h / 2 + 250, 560, 150, kBtnGreen, 405);
  // The play mark is raised by 6 to stand level with the caption, which Btn raises by the same
  // amount.
  Pic(get, "Video", -220, 6, 72, 72, kVideo);
  Node& no = Box(main, "AbandonBtn", 0, -h / 2 + 105, 440, 120);
  // The image is fully transparent but still takes touches, which gives the text link a touch area
  // of 440 x 120.
  no.Add("Image", {{"color", Color("#00000000")}});
  no.Add("Button");
  Label(no, "Text", 0, 0, 440, 110, "", 44, kInkSoft, "MiddleCenter", 408);
}
}  // namespace

QUARO_TEMPLATE("Prefab/Panels/LuckyBoxQuaroPanel") {
  Node root = PanelRoot("LuckyBoxQuaroPanel");
  Node& main = Card(root, 940, 1040, 406);
  // Later children are drawn over earlier ones, so the glow has to come before the gift.
  Pic(main, "Glow", 0, 220, 480, 480, kGlow);
  Pic(main, "Gift", 0, 220, 280, 280, kGift);
  Pic(main, "CoinIcon", -90, 0, 100, 80, kCoin);
  Label(main, "Count", 60, 0, 260, 100, "", 68, kCoinInk, "MiddleLeft");
  Label(main, "Tip", 0, -125, 820, 130, "", 40, kInk);
  GiftButtons(main, 940, 1040, "FreeGetBtn");
  // PanelRoot has already added this component; the update gives it its references. The paths
  // start below the root and repeat the child names used above, so a renamed node needs its path
  // changed as well.
  root.Component("LuckyBoxQuaroPanel")
      ->update({{"CloseBtn", Ref("main/CloseBtn")}, {"FreeGetBtn", Ref("main/FreeGetBtn")},
                {"AbandonBtn", Ref("main/AbandonBtn")}, {"Count", Ref("main/Count")}, {"Tip", Ref("main/Tip")}});
  return root;
}

QUARO_TEMPLATE("Prefab/Panels/DayCoinQuaroPanel") {
  Node root = PanelRoot("DayCoinQuaroPanel");
  Node& main = Card(root, 940, 1040, 407);
  Pic(main, "Glow", 0, 240, 440, 440, kGlow);
  Pic(main, "Coins", 0, 240, 260, 208, kCoin);
  Label(main, "CoinCount", 0, 75, 400, 100, "", 72, kCoinInk);
  Label(main, "Tip", 0, -50, 820, 130, "", 40, kInk);
  // The label is aligned right and ends at x = 150, and the number is aligned left and starts at
  // 155. The two read as one line whatever the length of the translated text.
  Label(main, "RemainLabel", -70, -150, 440, 60, "", 40, kInkSoft, "MiddleRight", 409);
  Label(main, "RemainTimes", 215, -150, 120, 60, "", 44, kInk, "MiddleLeft");
  GiftButtons(main, 940, 1040, "GetBtn");
  root.Component("DayCoinQuaroPanel")
      ->update({{"CloseBtn", Ref("main/CloseBtn")}, {"GetBtn", Ref("main/GetBtn")},
                {"AbandonBtn", Ref("main/AbandonBtn")}, {"Tip", Ref("main/Tip")},
                {"CoinCount", Ref("main/CoinCount")}, {"RemainTimes", Ref("main/RemainTimes")}});
  return root;
}
