/*
 * Builds the card, close cross, progress bar and input field that reward panels share. Each
 * function hangs a new node under the given parent, adds its Unity UI components and returns a
 * reference to it, so the caller can add children or adjust a component. Bar and Field also need
 * the parent's path from the panel root, because their components refer to their own child nodes
 * by full path.
 */
#include "content/generator/panels/RewardParts.h"

namespace rewardui {
using content::Color;
using content::Node;
using content::Ref;
using content::Res;
using content::Vec;

Node& Card(Node& root, float w, float h, int titleId, float y) {
  Node& main = Box(root, "main", 0, y, w, h);
  main.Add("Image", {{"sprite", Res(kCard)}, {"imageType", 1}, {"raycastTarget", true}});
  // The title centre lies 70 below the top edge: y 540 on a card 1220 high. Id 0 creates no title
  // node.
  if (titleId > 0) Label(main, "TitleText", 0, h / 2 - 70, w - 260, 100, "", 54, kInk, "MiddleCenter", titleId);
  return main;
}

Node& CloseButton(Node& card, float cardW, float cardH, const std::string& name) {
  // The centre is 72 in from both edges, leaving a margin of 12 around the 120 button. Pass the
  // card's real size.
  Node& n = Box(card, name, cardW / 2 - 72, cardH / 2 - 72, 120, 120);
  n.Add("Image", {{"sprite", Res(kClose)}});
  n.Add("Button");
  return n;
}

Node& Bar(Node& parent, const std::string& parentPath, const std::string& name, float x, float y, float w, float h) {
  const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  Node& n = Box(parent, name, x, y, w, h);
  Node& bg = n.Child("Background").Add(
      "RectTransform", {{"anchorMin", Vec(0, 0)}, {"anchorMax", Vec(1, 1)}, {"sizeDelta", Vec(0, 0)}});
  bg.Add("Image", {{"sprite", Res(kBarBg)}, {"imageType", 1}, {"raycastTarget", false}});
  // A sizeDelta of -12 insets the fill by 6 on every side.
  Node& area = n.Child("Fill Area").Add(
      "RectTransform", {{"anchorMin", Vec(0, 0)}, {"anchorMax", Vec(1, 1)}, {"sizeDelta", Vec(-12, -12)}});
  // No anchors are set, since Unity's Slider drives them from its value.
  Node& fill = area.Child("Fill").Add("RectTransform", {{"sizeDelta", Vec(0, 0)}});
  fill.Add("Image", {{"sprite", Res(kBarFill)}, {"imageType", 1}, {"raycastTarget", false}});
  n.Add("Slider", {{"fillRect", Ref(path + "/Fill Area/Fill")}, {"interactable", false}});
  return n;
}

Node& Field(Node& parent, const std::string& parentPath, const std::string& name, float x, float y, float w,
            float h, int placeholderId, int contentType, int characterLimit) {
  const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
  Node& n = Box(parent, name, x, y, w, h);
  n.Add("Image", {{"sprite", Res(kField)}, {"imageType", 1}});
  Label(n, "Placeholder", 0, 0, w - 50, h - 20, "", 40, "#6f5b47", "MiddleLeft", placeholderId);
  // One line, cut at the field's inner edge: a long name never runs over the border.
  Node& text = Label(n, "Text", 0, 0, w - 50, h - 20, "", 44, kInk, "MiddleLeft");
  (*text.Component("Text"))["horizontalOverflow"] = 1;
  text.Add("RectMask2D");
  n.Add("InputField", {{"textComponent", Ref(path + "/Text")},
                       {"placeholder", Ref(path + "/Placeholder")},
                       {"contentType", contentType},
                       {"characterLimit", characterLimit}});
  return n;
}

}  // namespace rewardui
