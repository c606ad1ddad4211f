#include "content/generator/panels/RewardParts.h"

namespace rewardui {
using content::Color;
using content::Node;
using content::Ref;
using content::Res;
using content::Vec;

Node& Box(Node& parent, const std::string& name, float x, float y, float w, float h) {
  return parent.Child(name).Add("RectTransform", {{"anchoredPosition", Vec(x, y)}, {"sizeDelta", Vec(w, h)}});
}

Node& Pic(Node& parent, const std::string& name, float x, float y, float w, float h, const std::string& sprite,
          bool sliced, const char* color) {
  Node& n = Box(parent, name, x, y, w, h);
  content::Json fields = {{"color", Color(color)}, {"raycastTarget", false}};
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
  if (textId > 0) Label(n, "Text", 0, 6, w - 40, h - 30, "", fontSize, kWhite, "MiddleCenter", textId);
  return n;
}

Node PanelRoot(const std::string& className, bool dim) {
  Node root(className);
  root.Add("RectTransform", {{"anchorMin", Vec(0, 0)}, {"anchorMax", Vec(1, 1)}, {"sizeDelta", Vec(0, 0)}});
  root.Add("Image", {{"color", Color(dim ? "#00000099" : "#00000000")}});
  root.Add(className);
  return root;
}

Node& Card(Node& root, float w, float h, int titleId, float y) {
  Node& main = Box(root, "main", 0, y, w, h);
  main.Add("Image", {{"sprite", Res(kCard)}, {"imageType", 1}, {"raycastTarget", true}});
  if (titleId > 0) Label(main, "TitleText", 0, h / 2 - 70, w - 260, 100, "", 54, kInk, "MiddleCenter", titleId);
  return main;
}

Node& CloseButton(Node& card, float cardW, float cardH, const std::string& name) {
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
  Node& area = n.Child("Fill Area").Add(
      "RectTransform", {{"anchorMin", Vec(0, 0)}, {"anchorMax", Vec(1, 1)}, {"sizeDelta", Vec(-12, -12)}});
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
  Label(n, "Text", 0, 0, w - 50, h - 20, "", 44, kInk, "MiddleLeft");
  n.Add("InputField", {{"textComponent", Ref(path + "/Text")},
                       {"placeholder", Ref(path + "/Placeholder")},
                       {"contentType", contentType},
                       {"characterLimit", characterLimit}});
  return n;
}

}  // namespace rewardui
