// The UI scene: the game, panel and top layers, the pop tip template, the loading screen, the
// message box and the input mask, with the panel manager on the root pointing at them.
#include "content/generator/Template.h"
#include "content/generator/panels/PanelParts.h"

using namespace content;
using namespace panels;

namespace {

// A canvas with a higher order is drawn over the lower ones. The scene uses 0, 10 and 20, which
// leaves free orders between the layers.
Node& Layer(Node& root, const char* name, int sortingOrder) {
  Node& n = root.Child(name);
  n.Add("Canvas", {{"sortingOrder", sortingOrder}});
  return n;
}

void LoadingScreen(Node& top) {
  Node& loading = Stretch(top, "LoadingPanel");
  loading.Add("Image", {{"color", Color("#1e3a5f")}});
  // The paths are spelled out from the scene root, so this works only when `top` is the node named
  // "TopCanvas". They may name nodes that are added further down.
  loading.Add("LoadingPanel", {{"Slider", Ref("TopCanvas/LoadingPanel/Slider")},
                               {"Logo", Ref("TopCanvas/LoadingPanel/Logo")},
                               {"GoogleTip", Ref("TopCanvas/LoadingPanel/GoogleTip")},
                               {"JinDu", Ref("TopCanvas/LoadingPanel/JinDu")}});
  Pic(loading, "Logo", 0, 260, 360, 360, "Atlas/Loading/logo_android");
  Label(loading, "Caption", 0, -360, 800, 80, "", 48, kWhite, "MiddleCenter", 512);
  Node& slider = Box(loading, "Slider", 0, -450, 800, 56);
  // The track is on the slider node itself and the fill area has no inset, so a full bar covers
  // the track completely, unlike the reward bars.
  slider.Add("Image", {{"sprite", Res(kBarBg)}, {"imageType", 1}, {"raycastTarget", false}});
  slider.Add("Slider", {{"fillRect", Ref("TopCanvas/LoadingPanel/Slider/Fill Area/Fill")},
                        {"interactable", false},
                        {"transition", 0}});
  Node& area = Stretch(slider, "Fill Area");
  Stretch(area, "Fill").Add("Image", {{"sprite", Res(kBarFill)}, {"imageType", 1}, {"raycastTarget", false}});
  // The starting text is shown until the loading panel writes its own.
  Label(loading, "JinDu", 0, -540, 500, 80, "0.00%", 48, kWhite);
  Label(loading, "GoogleTip", 0, -820, 960, 120, "", 34, kWhite, "MiddleCenter", 518);
}

void MessageBox(Node& top) {
  // Hidden at the start. The black backdrop has alpha 0x99, which is 60%, so the screen behind
  // stays visible but dimmed.
  Node& box = Stretch(top, "MessageQuaroPanel").Active(false);
  box.Add("Image", {{"color", Color("#00000099")}});
  box.Add("MessageQuaroPanel", {{"Tip", Ref("TopCanvas/MessageQuaroPanel/main/Tip")},
                                {"Ok", Ref("TopCanvas/MessageQuaroPanel/main/Ok")}});
  Node& main = Box(box, "main", 0, 0, 860, 600);
  main.Add("Image", {{"sprite", Res(kCardBg)}, {"imageType", 1}});
  Label(main, "Tip", 0, 70, 760, 320, "", 46);
  Btn(main, "Ok", 0, -190, 360, 130, kBtnGreen, 1);
}

}  // namespace

QUARO_TEMPLATE("Prefab/UI/UIRoot") {
  Node root("UIRoot");
  // The manager on the root holds paths to the layers and shared panels; a renamed node needs its
  // path changed here. Two nodes are called "Tip", and the full path tells the pop tip from the
  // one under the mask.
  root.Add("UIQuaroManager", {{"GameCanvas", Ref("GameCanvas")},
                              {"PanelCanvas", Ref("PanelCanvas")},
                              {"TopCanvas", Ref("TopCanvas")},
                              {"Mask", Ref("TopCanvas/Mask")},
                              {"LoadingPanel", Ref("TopCanvas/LoadingPanel")},
                              {"MessageQuaroPanel", Ref("TopCanvas/MessageQuaroPanel")},
                              {"Tip", Ref("TopCanvas/Tip")}});
  root.Child("EventSystem").Add("EventSystem");

  // The board brings its own control area (with the drag control) on a canvas below this one.
  Layer(root, "GameCanvas", 0);
  Layer(root, "PanelCanvas", 10);

  Node& top = Layer(root, "TopCanvas", 20);
  // Inactive until needed, and its picture ignores touches, so a tip does not block the buttons
  // beneath.
  Node& tip = Box(top, "Tip", 0, 200, 900, 120).Active(false);
  tip.Add("Image", {{"sprite", Res(kPill9)}, {"imageType", 1}, {"color", Color(kPill)}, {"raycastTarget", false}});
  tip.Add("Tip", {{"Text", Ref("TopCanvas/Tip/Text")}});
  Label(tip, "Text", 0, 0, 840, 100, "", 44, kWhite);

  // Later siblings are drawn over earlier ones, so the order is tip, loading screen, message box,
  // and the mask on top of them all.
  LoadingScreen(top);
  MessageBox(top);

  Node& mask = Stretch(top, "Mask").Active(false);
  // Fully transparent, yet it still catches touches because raycastTarget is not switched off;
  // that is how it blocks input.
  mask.Add("Image", {{"color", Color("#00000000")}});
  // Has its own inactive state, so the mask can block input without showing a message.
  Node& waiting = Box(mask, "Tip", 0, 0, 700, 140).Active(false);
  waiting.Add("Image", {{"sprite", Res(kPill9)}, {"imageType", 1}, {"color", Color(kPill)}});
  Label(waiting, "Text", 0, 0, 640, 110, "", 46, kWhite);
  return root;
}
