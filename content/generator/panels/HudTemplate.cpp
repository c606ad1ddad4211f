// The main HUD over the board: balances on top, the withdraw button and the level bar, the car
// count, target and 2048 count, the entry buttons down the right side, the lucky box lane and
// the two power-up buttons at the bottom.
#include <string>

#include "content/generator/Template.h"
#include "content/generator/panels/PanelParts.h"

using namespace content;
using namespace panels;

namespace {

Node& RedDot(Node& parent, const std::string& name, float x, float y) {
  return Pic(parent, name, x, y, 52, 52, kRedDot);
}

Node& PillNode(Node& parent, const std::string& name, float x, float y, float w, float h) {
  Node& n = Box(parent, name, x, y, w, h);
  n.Add("Image", {{"sprite", Res(kPill9)}, {"imageType", 1}, {"color", Color(kPill)}, {"raycastTarget", false}});
  return n;
}

// A power-up: the icon, a "+" badge while none are owned, the count badge otherwise.
void PowerUp(Node& hud, const std::string& name, float x, float y, const std::string& icon) {
  constexpr float size = 170;
  constexpr float badge = 70;
  const float corner = size / 2 - badge / 3;
  Node& button = IconBtn(hud, name, x, y, size, icon);
  Pic(button, "Add", corner, corner, badge, badge, "Atlas/Icons/plus");
  Node& count = Pic(button, "Count", corner, corner, badge, badge, kRedDot);
  Label(count, "Value", 0, 0, badge, 60, "0", 38, kWhite);
}

}  // namespace

QUARO_TEMPLATE("Prefab/Panels/MainQuaroPanel") {
  Node hud("MainQuaroPanel");
  hud.Add("RectTransform", {{"anchorMin", Vec(0, 0)}, {"anchorMax", Vec(1, 1)}, {"sizeDelta", Vec(0, 0)}});
  const std::string p = "";
  hud.Add("MainQuaroPanel",
          {{"BombBtn", Ref("BombBtn")},
           {"DoubleBtn", Ref("DoubleBtn")},
           {"GoldGetBtn", Ref("GoldGetBtn")},
           {"CoinGetBtn", Ref("TopBar/CoinBar")},
           {"CarBtn", Ref("CarBtn")},
           {"SceneBtn", Ref("SceneBtn")},
           {"InfoBtn", Ref("InfoBtn")},
           {"LuckyDrawBtn", Ref("LuckyDrawBtn")},
           {"SettingBtn", Ref("TopBar/SettingBtn")},
           {"LuckyBoxBtn", Ref("LuckyBoxLane/LuckyBoxRoot/LuckyBoxBtn")},
           {"PMDBtn", Ref("PMDBtn")},
           {"GoldImage", Ref("TopBar/GoldBar/GoldIconRoot/GoldImage")},
           {"CoinImage", Ref("TopBar/CoinBar/CoinIconRoot/CoinImage")},
           {"GoldText", Ref("TopBar/GoldBar/GoldText")},
           {"CoinText", Ref("TopBar/CoinBar/CoinText")},
           {"GoldGetTip", Ref("GoldGetTipBubble/GoldGetTip")},
           {"LuckyDrawRedPoint", Ref("LuckyDrawBtn/RedPoint")},
           {"InfoRedPoints", Ref("InfoBtn/RedPoint")},
           {"CarRedPoint", Ref("CarBtn/RedPoint")},
           {"SceneRedPoint", Ref("SceneBtn/RedPoint")},
           {"CoinGetPoints", Ref("TopBar/CoinBar/Badge/CoinGetPoints")},
           {"CarCount", Ref("CarCountBar/CarCount")},
           {"CarTarget", Ref("TargetBar/CarTarget")},
           {"GameLevelSlider", Ref("LevelBar/GameLevelSlider")},
           {"GameLevel", Ref("LevelBar/GameLevel")},
           {"Car2048Count", Ref("Car2048Bar/Car2048Count")}});

  // Balances, on the top bar. A gain's copies of the icon and the balance rise to y 80 of their
  // holders: the bar sits low enough for them to stay on the screen all the way up (the country's
  // cash icon takes its picture's size, 128 high), and the rows below make room for it.
  Node& top = Box(hud, "TopBar", 0, 812, 1080, 120);
  top.Add("UIFixUtil");
  Node& gold = PillNode(top, "GoldBar", -300, 0, 400, 120);
  Node& goldIcon = Box(gold, "GoldIconRoot", -140, 0, 100, 100);
  Pic(goldIcon, "GoldImage", 0, 0, 100, 80, "Atlas/Icons/cash").Add("GoldUtil", {{"IsDui", false}});
  Label(gold, "GoldText", 60, 0, 260, 96, "", 44, kWhite, "MiddleLeft");

  Node& coin = PillNode(top, "CoinBar", 110, 0, 380, 120);
  coin.Component("Image")->operator[]("raycastTarget") = true;
  coin.Add("Button");
  Node& coinIcon = Box(coin, "CoinIconRoot", -135, 0, 90, 90);
  Pic(coinIcon, "CoinImage", 0, 0, 90, 90, "Atlas/Icons/coin");
  Label(coin, "CoinText", 10, 0, 190, 96, "", 44, kWhite, "MiddleLeft");
  Pic(coin, "Plus", 140, 0, 80, 80, "Atlas/Icons/plus");
  Node& badge = RedDot(coin, "Badge", 170, 48);
  Label(badge, "CoinGetPoints", 0, 0, 52, 44, "", 32, kWhite);

  IconBtn(top, "SettingBtn", 450, 0, 120, "Atlas/Icons/settings");

  // Withdraw, level, account.
  Btn(hud, "GoldGetBtn", -330, 690, 300, 120, kBtnGreen, 3, 48);
  Node& bubble = PillNode(hud, "GoldGetTipBubble", -330, 600, 300, 64);
  Label(bubble, "GoldGetTip", 0, 0, 280, 56, "", 30, kWhite);

  Node& level = PillNode(hud, "LevelBar", 40, 690, 420, 100);
  Label(level, "GameLevel", -145, 0, 120, 80, "Lv1", 40, kWhite);
  Node& slider = Box(level, "GameLevelSlider", 60, 0, 270, 40);
  slider.Add("Image", {{"sprite", Res(kBarBg)}, {"imageType", 1}, {"raycastTarget", false}});
  slider.Add("Slider", {{"fillRect", Ref("LevelBar/GameLevelSlider/Fill Area/Fill")}, {"interactable", false}, {"transition", 0}});
  Stretch(Stretch(slider, "Fill Area"), "Fill").Add("Image", {{"sprite", Res(kBarFill)}, {"imageType", 1}, {"raycastTarget", false}});

  Node& info = IconBtn(hud, "InfoBtn", 450, 690, 120, "Atlas/Icons/info");
  RedDot(info, "RedPoint", 48, 48);

  // The street: cars against the limit, the next target, 2048 cars made.
  Node& cars = PillNode(hud, "CarCountBar", -330, 575, 300, 100);
  Pic(cars, "Icon", -100, 0, 80, 80, "Atlas/Icons/cars");
  Label(cars, "CarCount", 40, 0, 190, 84, "0/0", 44, kWhite);
  Node& target = PillNode(hud, "TargetBar", 0, 575, 320, 100);
  Pic(target, "Icon", -115, 0, 70, 70, "Atlas/Icons/target");
  Label(target, "Caption", 30, 26, 230, 42, "", 28, kWhite, "MiddleCenter", 514);
  Label(target, "CarTarget", 30, -18, 230, 60, "", 40, kWhite);
  Node& made = PillNode(hud, "Car2048Bar", 330, 575, 300, 100);
  Pic(made, "Icon", -100, 0, 80, 80, "Atlas/Icons/trophy");
  Label(made, "Car2048Count", 40, 0, 190, 84, "0", 44, kWhite);

  // Other screens.
  RedDot(IconBtn(hud, "LuckyDrawBtn", 440, 420, 150, "Atlas/Icons/luckydraw"), "RedPoint", 55, 55);
  RedDot(IconBtn(hud, "CarBtn", 440, 245, 150, "Atlas/Icons/car"), "RedPoint", 55, 55);
  RedDot(IconBtn(hud, "SceneBtn", 440, 70, 150, "Atlas/Icons/scene"), "RedPoint", 55, 55);
  IconBtn(hud, "PMDBtn", -440, 420, 150, "Atlas/Icons/trophy").Active(false);

  // The lucky box crosses this lane (its root travels, the box bobs inside it).
  Node& lane = Box(hud, "LuckyBoxLane", 0, -330, 10, 10);
  Node& travel = Box(lane, "LuckyBoxRoot", -900, 0, 10, 10);
  Node& box = Box(travel, "LuckyBoxBtn", 0, 0, 170, 170);
  box.Add("Image", {{"sprite", Res("Atlas/Icons/luckybox")}});
  box.Add("Button");

  // The power-ups stand on the grass left of the street, like the entry buttons on the right:
  // at the bottom corners they covered the hero car whenever it was dragged to an outer lane.
  PowerUp(hud, "BombBtn", -435, 245, "Atlas/Icons/bomb");
  PowerUp(hud, "DoubleBtn", -435, 55, "Atlas/Icons/double");
  (void)p;
  return hud;
}
