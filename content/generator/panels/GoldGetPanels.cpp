// Templates of the withdrawal flow: the withdrawal screen with its tiers, the account entry, the
// free-form entry, the confirmation and the success message.
#include <string>

#include "content/generator/Template.h"
#include "content/generator/panels/RewardParts.h"

using namespace content;
using namespace rewardui;

namespace {
// The cash tiers fill rows of three. A seventh would start a third row at y 220 - 2 * 170 = -120,
// on top of CarHead and the car tiers, so a larger count needs a new layout.
constexpr int kCashTiers = 6;
constexpr int kCarTiers = 3;

// A tier switch in the shared group: its face, the highlight while on, and its "Label".
Node& TierToggle(Node& parent, const std::string& parentPath, const std::string& name, float x, float y, float w,
                 float h, const std::string& groupPath) {
  // References are written from the panel root, so the caller passes the parent's own path:
  // "main/Tiers" and "Gold0" give "main/Tiers/Gold0". It has to name the same node as the parent
  // argument.
  const std::string path = parentPath + "/" + name;
  Node& t = Box(parent, name, x, y, w, h);
  t.Add("Image", {{"sprite", Res(kTierOff)}, {"imageType", 1}});
  // As large as the face, so it covers the off look completely while shown. It comes before the
  // label, which would otherwise be hidden under it.
  Pic(t, "Checkmark", 0, 0, w, h, kTierOn, true);
  Label(t, "Label", 0, 0, w - 30, h - 20, "", 46, kInk);
  // Unity shows the graphic only while the toggle is on, and the group turns the others off when
  // one is chosen.
  t.Add("Toggle", {{"graphic", Ref(path + "/Checkmark")}, {"group", Ref(groupPath)}, {"targetGraphic", Ref(path)}});
  return t;
}
}  // namespace

QUARO_TEMPLATE("Prefab/Panels/GoldGetQuaroPanel") {
  Node root(std::string("GoldGetQuaroPanel"));
  // This panel is a full screen, not a card on a dimmer, so it builds its root by hand. Anchors
  // from 0 to 1 with a zero sizeDelta make a node exactly as large as its parent; "main" below
  // does the same.
  root.Add("RectTransform", {{"anchorMin", Vec(0, 0)}, {"anchorMax", Vec(1, 1)}, {"sizeDelta", Vec(0, 0)}});
  root.Add("Image", {{"color", Color("#fff1d6")}});
  // Added empty and filled at the end, once the loops have collected the toggle references. The
  // later lookup by name needs it to be here already.
  root.Add("GoldGetQuaroPanel");
  Node& main = root.Child("main").Add(
      "RectTransform", {{"anchorMin", Vec(0, 0)}, {"anchorMax", Vec(1, 1)}, {"sizeDelta", Vec(0, 0)}});

  Node& top = Pic(main, "Top", 0, 880, 1080, 160, kBtnOrange, true);
  Label(top, "Title", 0, 0, 640, 110, "", 58, kWhite, "MiddleCenter", 418);
  Node& close = Box(top, "CloseBtn", -460, 0, 120, 120);
  close.Add("Image", {{"sprite", Res(kClose)}});
  close.Add("Button");

  Node& balance = Pic(main, "Balance", 0, 640, 960, 260, kInset, true);
  Label(balance, "Caption", 0, 78, 800, 70, "", 44, kInkSoft, "MiddleCenter", 420);
  Node& cash = Pic(balance, "Cash", -300, -40, 170, 136, kCash);
  cash.Add("GoldUtil", {{"IsDui", true}});
  Label(balance, "GoldCount", 90, -40, 620, 130, "", 84, kCashInk, "MiddleLeft");

  Node& tiers = Box(main, "Tiers", 0, 140, 960, 640);
  // With allowSwitchOff false, tapping the chosen tier again does not clear it. Cash and car tiers
  // share this one group, so choosing a car tier drops the cash tier.
  tiers.Add("ToggleGroup", {{"allowSwitchOff", false}});
  Json golds = Json::array();
  for (int i = 0; i < kCashTiers; ++i) {
    const std::string name = "Gold" + std::to_string(i);
    // Column is i % 3 and row is the integer quotient i / 3: tier 4 lands at x 0, y 220 - 170 =
    // 50.
    TierToggle(tiers, "main/Tiers", name, -320.0f + (i % 3) * 320.0f, 220.0f - (i / 3) * 170.0f, 290, 150, "main/Tiers");
    golds.push_back(Ref("main/Tiers/" + name));
  }
  Node& carHead = Box(tiers, "CarHead", 0, -90, 960, 80);
  Label(carHead, "Caption", -130, 0, 560, 80, "", 42, kInkSoft, "MiddleLeft", 419);
  Pic(carHead, "CarIcon", 220, 0, 90, 90, "Atlas/Items/Car2048");
  Label(carHead, "Car2048Count", 360, 0, 160, 80, "0", 46, kInk, "MiddleLeft");
  Json cars = Json::array();
  for (int i = 0; i < kCarTiers; ++i) {
    const std::string name = "Car" + std::to_string(i);
    // The row spans y -305 to -135, between the heading above, which ends at -130, and the lower
    // edge of the Tiers box at -320.
    Node& t = TierToggle(tiers, "main/Tiers", name, -320.0f + i * 320.0f, -220, 290, 170, "main/Tiers");
    Node& count = Box(t, "Count", 0, -52, 260, 56);
    Pic(count, "Icon", -40, 0, 56, 56, "Atlas/Items/Car2048");
    Label(count, "Value", 50, 0, 100, 56, "", 36, kInkSoft, "MiddleLeft");
    cars.push_back(Ref("main/Tiers/" + name));
  }

  Node& need = Pic(main, "Need", 0, -380, 960, 360, kInset, true);
  Label(need, "Tip", 0, 95, 900, 130, "", 42, kInk);
  Label(need, "LoginTip", 0, 5, 900, 60, "", 38, kInkSoft);
  // The second argument is the path of "need" from the root; the bar builds its fill reference
  // from it, so it must change if "Need" is renamed or moved.
  Bar(need, "main/Need", "Slider", -60, -90, 720, 56);
  Label(need, "JiuDu", 380, -90, 150, 70, "0%", 44, kInk);

  Btn(main, "GoldGetBtn", 0, -720, 640, 170, kBtnGreen, 3, 62);

  root.Component("GoldGetQuaroPanel")
      ->update({{"GoldGetBtn", Ref("main/GoldGetBtn")}, {"CloseBtn", Ref("main/Top/CloseBtn")},
                {"GoldCount", Ref("main/Balance/GoldCount")}, {"Car2048Count", Ref("main/Tiers/CarHead/Car2048Count")},
                {"Slider", Ref("main/Need/Slider")}, {"Tip", Ref("main/Need/Tip")},
                {"LoginTip", Ref("main/Need/LoginTip")}, {"JiuDu", Ref("main/Need/JiuDu")},
                {"goldsToggles", golds}, {"car2048Toggles", cars}});
  return root;
}

QUARO_TEMPLATE("Prefab/Panels/UserInfoQuaroPanel") {
  Node root = PanelRoot("UserInfoQuaroPanel");
  Node& main = Card(root, 980, 1220, 410);
  CloseButton(main, 980, 1220);
  Node& channels = Box(main, "Channels", 0, 330, 900, 220);
  channels.Add("ToggleGroup", {{"allowSwitchOff", false}});
  Json toggles = Json::array();
  for (int i = 0; i < 3; ++i) {
    const std::string name = "Channel" + std::to_string(i);
    const std::string path = "main/Channels/" + name;
    Node& t = Box(channels, name, -300.0f + i * 300.0f, 0, 270, 190);
    Pic(t, "Background", 0, 0, 240, 160, "Atlas/PaysChannel/pay_other");
    Pic(t, "Checkmark", 0, 0, 270, 190, kChannelOn, true);
    // This image is on the toggle node itself, so it draws behind the Background and Checkmark
    // children although it is added after them.
    t.Add("Image", {{"sprite", Res(kChannelOff)}, {"imageType", 1}});
    t.Add("Toggle", {{"graphic", Ref(path + "/Checkmark")}, {"group", Ref("main/Channels")}, {"targetGraphic", Ref(path)}});
    toggles.push_back(Ref(path));
  }
  Btn(main, "ChannelInfoBtn", 0, 160, 360, 120, kBtnBlue, 414, 42);
  Field(main, "main", "InputName", 0, 10, 820, 120, 411, 0, 60);
  // E-mail addresses and phone numbers read left to right in every language; the dialling code
  // stays before the number for a right-to-left reader too.
  Field(main, "main", "InputEmail", 0, -150, 820, 120, 412, 4, 80).Add("KeepLeftToRight");
  // The dialling code is the country's: shown, not typed.
  Node& area = Field(main, "main", "InputAreaNumber", -310, -150, 200, 120, 0, 0, 8);
  (*area.Component("InputField"))["interactable"] = false;
  area.Add("KeepLeftToRight", {{"keepPlace", true}});
  Field(main, "main", "InputNumber", 110, -150, 600, 120, 413, 1, 20).Add("KeepLeftToRight", {{"keepPlace", true}});
  Btn(main, "GetBtn", 0, -400, 520, 150, kBtnGreen, 423);
  root.Component("UserInfoQuaroPanel")
      ->update({{"GetBtn", Ref("main/GetBtn")}, {"CloseBtn", Ref("main/CloseBtn")},
                {"ChannelInfoBtn", Ref("main/ChannelInfoBtn")}, {"InputName", Ref("main/InputName")},
                {"InputEmail", Ref("main/InputEmail")}, {"InputAreaNumber", Ref("main/InputAreaNumber")},
                {"InputNumber", Ref("main/InputNumber")}, {"Toggles", toggles}});
  return root;
}

QUARO_TEMPLATE("Prefab/Panels/ChannelInfoQuaroPanel") {
  Node root = PanelRoot("ChannelInfoQuaroPanel");
  Node& main = Card(root, 940, 860, 415);
  CloseButton(main, 940, 860);
  Pic(main, "Other", 0, 150, 240, 160, "Atlas/PaysChannel/pay_other");
  // Text 415 serves as both the card's title and this field's placeholder. Input is limited to 200
  // characters.
  Field(main, "main", "InputInfo", 0, -50, 820, 140, 415, 0, 200);
  Btn(main, "GetBtn", 0, -260, 520, 150, kBtnGreen, 423);
  root.Component("ChannelInfoQuaroPanel")
      ->update({{"GetBtn", Ref("main/GetBtn")}, {"CloseBtn", Ref("main/CloseBtn")}, {"InputInfo", Ref("main/InputInfo")}});
  return root;
}

QUARO_TEMPLATE("Prefab/Panels/UserInfoSureQuaroPanel") {
  Node root = PanelRoot("UserInfoSureQuaroPanel");
  Node& main = Card(root, 940, 1100, 422);
  CloseButton(main, 940, 1100);
  Pic(main, "Image", 0, 230, 360, 240, "Atlas/PaysChannel/pay_other");
  // The tip sits inside this inset, so its reference below runs through "main/Details/Tip", unlike
  // the card's direct children.
  Node& details = Pic(main, "Details", 0, -20, 820, 200, kInset, true);
  Label(details, "Tip", 0, 0, 780, 180, "", 44, kInk);
  Btn(main, "GetBtn", 0, -250, 560, 150, kBtnGreen, 3);
  Btn(main, "ReEnterBtn", 0, -420, 420, 120, kBtnBlue, 416, 44);
  root.Component("UserInfoSureQuaroPanel")
      ->update({{"GetBtn", Ref("main/GetBtn")}, {"CloseBtn", Ref("main/CloseBtn")},
                {"ReEnterBtn", Ref("main/ReEnterBtn")}, {"Image", Ref("main/Image")}, {"Tip", Ref("main/Details/Tip")}});
  return root;
}

QUARO_TEMPLATE("Prefab/Panels/GoldGetSuccessQuaroPanel") {
  Node root = PanelRoot("GoldGetSuccessQuaroPanel");
  Node& main = Card(root, 900, 860, 417);
  // Shares its centre with the cash picture and is added first, so that it shines from behind it.
  Pic(main, "Glow", 0, 110, 460, 460, kGlow);
  Node& cash = Pic(main, "Cash", 0, 110, 240, 192, kCash);
  cash.Add("GoldUtil", {{"IsDui", true}});
  Label(main, "Count", 0, -110, 760, 120, "", 80, kCashInk);
  Btn(main, "SureBtn", 0, -290, 460, 150, kBtnGreen, 1);
  root.Component("GoldGetSuccessQuaroPanel")->update({{"SureBtn", Ref("main/SureBtn")}, {"Count", Ref("main/Count")}});
  return root;
}
