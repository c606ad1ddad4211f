/*
 * Builds the nodes of the UI templates. Box and Stretch add a named child with its rectangle, and
 * the other pieces hang pictures, texts and buttons on such a child. The pieces return a reference
 * to the new node inside its parent, so callers nest further nodes on it, while PanelRoot returns
 * the tree itself by value. A dialog calls PanelRoot first, then Card, then fills the "main" node
 * that Card returns.
 */
#include "content/generator/panels/PanelParts.h"

namespace panels {
using content::Color;
using content::Node;
using content::Res;
using content::Vec;

Node& Box(Node& parent, const std::string& name, float x, float y, float w, float h) {
  return parent.Child(name).Add("RectTransform", {{"anchoredPosition", Vec(x, y)}, {"sizeDelta", Vec(w, h)}});
}

Node& Stretch(Node& parent, const std::string& name) {
  return parent.Child(name).Add(
      "RectTransform", {{"anchorMin", Vec(0, 0)}, {"anchorMax", Vec(1, 1)}, {"sizeDelta", Vec(0, 0)}});
}

Node& Pic(Node& parent, const std::string& name, float x, float y, float w, float h, const std::string& sprite,
          bool sliced, const char* color) {
  Node& n = Box(parent, name, x, y, w, h);
  content::Json fields = {{"color", Color(color)}, {"raycastTarget", false}};
  // Without a sprite the field stays out and the Image is a plain rectangle in the given colour.
  if (!sprite.empty()) fields["sprite"] = Res(sprite);
  if (sliced) fields["imageType"] = 1;
  n.Add("Image", fields);
  return n;
}

Node& Label(Node& parent, const std::string& name, float x, float y, float w, float h, const std::string& text,
            int fontSize, const char* color, const char* alignment, int textId) {
  Node& n = Box(parent, name, x, y, w, h);
  n.Add("Text", {{"text", text}, {"fontSize", fontSize}, {"color", Color(color)}, {"alignment", alignment}});
  if (textId > 0) n.Add("TextUtil", {{"Id", textId}});
  return n;
}

Node& Btn(Node& parent, const std::string& name, float x, float y, float w, float h, const std::string& sprite,
          int textId, int fontSize) {
  Node& n = Box(parent, name, x, y, w, h);
  n.Add("Image", {{"sprite", Res(sprite)}, {"imageType", 1}});
  n.Add("Button");
  // The caption sits 6 above centre and inside the face: a 620 x 150 button gets a 580 x 120
  // label.
  if (textId > 0) Label(n, "Text", 0, 6, w - 40, h - 30, "", fontSize, kWhite, "MiddleCenter", textId);
  return n;
}

Node& IconBtn(Node& parent, const std::string& name, float x, float y, float size, const std::string& icon) {
  Node& n = Box(parent, name, x, y, size, size);
  n.Add("Image", {{"sprite", Res(kRound)}});
  n.Add("Button");
  Pic(n, "Icon", 0, 0, size * 0.7f, size * 0.7f, icon);
  return n;
}

Node PanelRoot(const std::string& className, bool dim) {
  Node root(className);
  root.Add("RectTransform", {{"anchorMin", Vec(0, 0)}, {"anchorMax", Vec(1, 1)}, {"sizeDelta", Vec(0, 0)}});
  // Undimmed, the image stays with alpha 0, so it still catches touches.
  root.Add("Image", {{"color", Color(dim ? "#00000099" : "#00000000")}});
  // The component starts without fields; templates look it up by the same class name and add their
  // Refs.
  root.Add(className);
  return root;
}

Node& Card(Node& root, float w, float h, int titleId, float y) {
  Node& main = Box(root, "main", 0, y, w, h);
  main.Add("Image", {{"sprite", Res(kPanelBg)}, {"imageType", 1}, {"raycastTarget", true}});
  // The title ends where the close cross begins: on a 940 card both meet at x = 330.
  if (titleId > 0) Label(main, "TitleText", 0, h / 2 - 67, w - 280, 100, "", 60, kInk, "MiddleCenter", titleId);
  return main;
}

Node& CloseButton(Node& card, float cardW, float cardH) {
  Node& n = Box(card, "CloseBtn", cardW / 2 - 80, cardH / 2 - 80, 120, 120);
  n.Add("Image", {{"sprite", Res("Atlas/Icons/close")}});
  n.Add("Button");
  return n;
}

}  // namespace panels
