// The dialogs: settings, rating, guide, level-up, level-failed and replay. Each is a full-screen
// dimmer with an animated card "main".
#include <string>

#include "content/generator/Template.h"
#include "content/generator/panels/PanelParts.h"

using namespace content;
using namespace panels;

namespace {

// A settings row: a highlight shown while the switch is on, the row's name and the switch.
void SwitchRow(Node& main, const std::string& button, const std::string& icon, float y, int textId) {
  // Added before the name and the switch, because Unity UI draws later siblings on top. All three
  // nodes hang straight under the card, not under a row node, so the panel finds them at paths
  // such as "main/AudioOpenIcon".
  Pic(main, icon, 0, y, 760, 140, kPill9, true, "#c8e6c9");
  Label(main, button + "Label", -150, y, 420, 100, "", 50, kInk, "MiddleLeft", textId);
  Node& sw = Box(main, button, 240, y, 220, 120);
  sw.Add("Image", {{"sprite", Res("Atlas/SettingPanel/open")}});
  sw.Add("Button");
}

}  // namespace

QUARO_TEMPLATE("Prefab/Panels/SettingQuaroPanel") {
  Node root = PanelRoot("SettingQuaroPanel");
  // The references are plain paths from the panel root, written here before the nodes exist.
  // Renaming or re-parenting a node below means changing its path here as well; the compiler does
  // not notice a mismatch.
  root.Component("SettingQuaroPanel")->update({{"CloseBtn", Ref("main/CloseBtn")},
                                              {"ReplayBtn", Ref("main/ReplayBtn")},
                                              {"AudioSwitchBtn", Ref("main/AudioSwitchBtn")},
                                              {"AudioOpenIcon", Ref("main/AudioOpenIcon")},
                                              {"VibrateSwitchBtn", Ref("main/VibrateSwitchBtn")},
                                              {"VibrateOpenIcon", Ref("main/VibrateOpenIcon")},
                                              {"Id", Ref("main/Id")},
                                              {"Level", Ref("main/Level")}});
  Node& main = Card(root, 900, 1100, 11);
  CloseButton(main, 900, 1100);
  Label(main, "Id", 0, 330, 700, 70, "Player", 46);
  Label(main, "Level", 0, 250, 700, 70, "LV.1", 46);
  // The rows are 140 high and their centres 170 apart (90 and -80), which leaves a gap of 30
  // between the highlights.
  SwitchRow(main, "AudioSwitchBtn", "AudioOpenIcon", 90, 13);
  SwitchRow(main, "VibrateSwitchBtn", "VibrateOpenIcon", -80, 19);
  // Text 504 is also the title and the replay button of ReplayQuaroPanel, so rewording it changes
  // all three places.
  Btn(main, "ReplayBtn", 0, -360, 420, 130, kBtnBlue, 504);
  return root;
}

QUARO_TEMPLATE("Prefab/Panels/AppraiseQuaroPanel") {
  Node root = PanelRoot("AppraiseQuaroPanel");
  Json stars = Json::array();
  // Entry i is Star i, counted from the left. The loop below that creates the stars has to keep
  // the same count and names.
  for (int i = 0; i < 5; ++i) stars.push_back(Ref("main/Stars/Star" + std::to_string(i)));
  root.Component("AppraiseQuaroPanel")
      ->update({{"StarsBtn", stars}, {"CloseBtn", Ref("main/CloseBtn")}, {"SureBtn", Ref("main/SureBtn")}});
  Node& main = Card(root, 900, 850, 506);
  CloseButton(main, 900, 850);
  Label(main, "Question", 0, 200, 780, 110, "", 46, kInk, "MiddleCenter", 507);
  Node& row = Box(main, "Stars", 0, 20, 760, 150);
  for (int i = 0; i < 5; ++i) {
    // Centres run from -300 to 300 in steps of 150, so stars 140 wide stand 10 apart. The outer
    // edges reach 370 either side, just inside the row's half-width of 380.
    Node& star = Box(row, "Star" + std::to_string(i), -300.0f + 150.0f * i, 0, 140, 140);
    star.Add("Image", {{"sprite", Res("Atlas/AppraisePanel/starBg")}});
    star.Add("Button");
  }
  Btn(main, "SureBtn", 0, -250, 420, 130, "Atlas/AppraisePanel/btn_hui", 508);
  return root;
}

QUARO_TEMPLATE("Prefab/Panels/GuideQuaroPanel") {
  // No dimmer, and over the HUD rather than the street: the player reads how to play and sees
  // the cars up the street, the start line and the car waiting on it, all of the field below.
  // Until Start it is the only thing that takes a tap or a drag: a clear sheet over the whole
  // screen holds them, so no HUD button opens a screen and no car is launched behind it.
  Node root = PanelRoot("GuideQuaroPanel", false);
  root.Component("GuideQuaroPanel")->update({{"Start", Ref("main/Start")}});
  // Raised by 640, the card covers y 340 to 940: 20 units below the top of the 1920-high canvas,
  // with everything under 340 left uncovered.
  Node& main = Card(root, 960, 600, 509, 640);
  Label(main, "Howto", 0, 25, 880, 270, "", 44, kInk, "MiddleCenter", 510);
  Btn(main, "Start", 0, -210, 420, 130, kBtnGreen, 511);
  return root;
}

QUARO_TEMPLATE("Prefab/Panels/PassLevelSuccessQuaroPanel") {
  Node root = PanelRoot("PassLevelSuccessQuaroPanel");
  const std::string bar = "main/BarGroup";
  root.Component("PassLevelSuccessQuaroPanel")
      ->update({{"Title", Ref("main/Title")},
                {"UnlockTitle", Ref("main/Go2/Card/UnlockTitle")},
                {"Level", Ref("main/Level")},
                {"ContinueBtn", Ref("main/ContinueBtn")},
                {"UnlockBtn", Ref("main/Go2/Card/UnlockBtn")},
                {"UnlockNew", Ref("main/Go2/Card/UnlockNew")},
                {"LevelJinDu", Ref(bar + "/BarFrame/LevelJinDu")},
                {"CurrentTarget", Ref(bar + "/CurrentTarget")},
                {"NextTarget", Ref(bar + "/NextTarget")},
                {"CurrentPos", Ref(bar + "/CurrentPos")},
                {"Icon", Ref("main/Go2/Card/Icon")},
                {"Name", Ref("main/Go2/Card/Name")},
                {"Go1", Ref("main/Go1")},
                {"Go2", Ref("main/Go2")}});
  // No title id goes to the card. The title is a node of its own, "Title", so that the panel
  // component can hold a reference to it.
  Node& main = Card(root, 900, 1300, 0);
  Label(main, "Title", 0, 583, 700, 100, "", 64, kInk, "MiddleCenter", 501);
  Label(main, "Level", 0, 455, 800, 80, "", 50);

  // Go1 and Go2 share the card's size and centre, so positions inside them are card positions. Go2
  // starts inactive and only the trophy shows at first; the bar and ContinueBtn belong to neither
  // group and do not depend on which one is active.
  Node& go1 = Box(main, "Go1", 0, 0, 900, 1300);
  Pic(go1, "Trophy", 0, 170, 320, 320, "Atlas/Icons/trophy");

  Node& go2 = Box(main, "Go2", 0, 0, 900, 1300).Active(false);
  // An empty node at the exact position of "Title". JinDuGoPos and ContinuePos match BarGroup (y
  // -205) and ContinueBtn (y -505) in the same way, so moving one of those nodes alone breaks the
  // match.
  Box(go2, "TitlePos", 0, 583, 10, 10);
  Node& card = Pic(go2, "Card", 0, 185, 760, 400, kPill9, true, "#ffe0b2");
  Label(card, "UnlockTitle", 0, 145, 700, 70, "", 44);
  Pic(card, "Icon", -200, -20, 220, 220, "Atlas/Cars/car_1");
  // The "new" star sits on the card's corner, clear of the caption in every language.
  Pic(card, "UnlockNew", -360, 178, 80, 80, "Atlas/AppraisePanel/star");
  Label(card, "Name", 130, 40, 400, 80, "", 48);
  Btn(card, "UnlockBtn", 130, -90, 320, 120, kBtnBlue, 517, 46).Active(false);
  Box(go2, "JinDuGoPos", 0, -205, 10, 10);
  Box(go2, "ContinuePos", 0, -505, 10, 10);

  Node& group = Box(main, "BarGroup", 0, -205, 900, 320);
  Label(group, "Caption", 0, 130, 600, 50, "", 34, kInk, "MiddleCenter", 516);
  // The odd centre and width put the bar's ends on the two targets: 21 - 359 = -338 and 21 + 359 =
  // 380. CurrentTarget and the CurrentPos star use -338, NextTarget uses 380; change these numbers
  // together.
  Node& frame = Box(group, "BarFrame", 21, -10, 718, 44);
  Node& slider = Stretch(frame, "LevelJinDu");
  slider.Add("Image", {{"sprite", Res(kBarBg)}, {"imageType", 1}, {"raycastTarget", false}});
  // The bar only displays progress, so it is not interactable. Transition 0 is Unity's None:
  // without it the background would take the tint of a disabled control. The fill path must follow
  // the "Fill Area" and "Fill" names created next.
  slider.Add("Slider", {{"fillRect", Ref(bar + "/BarFrame/LevelJinDu/Fill Area/Fill")}, {"interactable", false}, {"transition", 0}});
  Stretch(Stretch(slider, "Fill Area"), "Fill").Add("Image", {{"sprite", Res(kBarFill)}, {"imageType", 1}, {"raycastTarget", false}});
  for (const char* name : {"CurrentTarget", "NextTarget"}) {
    // The name is wrapped in a std::string because comparing two const char* would compare
    // addresses, not text. At y 60 the icon stands above the bar, and the level label, 120 lower,
    // falls below it.
    Node& t = Box(group, name, std::string(name) == "CurrentTarget" ? -338 : 380, 60, 140, 110);
    Pic(t, "Icon", 0, 0, 100, 100, "Atlas/Cars/car_1");
    Label(t, "Level", 0, -120, 160, 50, "Lv.1", 36);
  }
  Pic(group, "CurrentPos", -338, -10, 56, 56, "Atlas/AppraisePanel/star");

  Btn(main, "ContinueBtn", 0, -505, 420, 130, kBtnGreen, 4);
  return root;
}

QUARO_TEMPLATE("Prefab/Panels/PassLevelFailQuaroPanel") {
  Node root = PanelRoot("PassLevelFailQuaroPanel");
  root.Component("PassLevelFailQuaroPanel")
      ->update({{"ContinueBtn", Ref("main/ContinueBtn")},
                {"GoldCount", Ref("main/GoldCount")},
                {"Level", Ref("main/Level")},
                {"GoldImage", Ref("main/GoldImage")}});
  // There is no close cross on this card: ContinueBtn is its only button.
  Node& main = Card(root, 900, 1150, 502);
  Label(main, "Reason", 0, 350, 780, 110, "", 44, kInk, "MiddleCenter", 503);
  Label(main, "Level", 0, 250, 780, 70, "", 46);
  Pic(main, "GoldImage", 0, 40, 300, 220, "Atlas/PassLevelFailPanel/gold_lock_us");
  Label(main, "Caption", 0, -130, 600, 60, "", 40, kInk, "MiddleCenter", 515);
  Label(main, "GoldCount", 0, -210, 700, 90, "", 60);
  Btn(main, "ContinueBtn", 0, -420, 420, 130, kBtnGreen, 4);
  return root;
}

QUARO_TEMPLATE("Prefab/Panels/ReplayQuaroPanel") {
  Node root = PanelRoot("ReplayQuaroPanel");
  root.Component("ReplayQuaroPanel")
      ->update({{"ContinueBtn", Ref("main/ContinueBtn")}, {"ReplayBtn", Ref("main/ReplayBtn")}, {"CloseBtn", Ref("main/CloseBtn")}});
  Node& main = Card(root, 900, 800, 504);
  CloseButton(main, 900, 800);
  Label(main, "Question", 0, 110, 780, 220, "", 46, kInk, "MiddleCenter", 513);
  // Two buttons 360 wide at -200 and 200 leave 40 between them and end at 380, inside the card's
  // half-width of 450.
  Btn(main, "ContinueBtn", -200, -230, 360, 130, kBtnGreen, 4);
  Btn(main, "ReplayBtn", 200, -230, 360, 130, kBtnBlue, 504);
  return root;
}
