// A small panel declared with the builder: a sliced background, a title and one button that
// points at its own image. It shows the shape every panel template takes.
#include "content/generator/Output.h"
#include "content/generator/Sprites.h"
#include "content/generator/Template.h"
#include "content/generator/UiFields.h"

using namespace content;

QUARO_CONTENT_STEP(ExampleSprites) {
  out.Sprite("Sprites/Examples/Background", PanelBackground(256, 256, Hex(0xfff6e0), Hex(0xff9a2e), 40, 64),
             SliceBorder(40 + 10) + glm::vec4(0, 0, 0, 64));
  out.Sprite("Sprites/Examples/Button", RoundedButton(192, 96), SliceBorder(28, 10));
}

QUARO_TEMPLATE("Prefab/Examples/ExamplePanel") {
  Node root("ExamplePanel");
  root.Layer("UI").Add("RectTransform", ui::Stretch());
  Node& main = root.Child("main");
  main.Add("RectTransform", ui::Rect(0, 0, 800, 600))
      .Add("Image", {{"sprite", Res("Sprites/Examples/Background")}, {"imageType", 1}});
  main.Child("title")
      .Add("RectTransform", ui::Rect(0, 230, 700, 90))
      .Add("Text", {{"text", "Example"}, {"fontSize", 56}, {"alignment", "MiddleCenter"}, {"color", Color("#5a2d00")}});
  main.Child("ok")
      .Add("RectTransform", ui::Rect(0, -200, 360, 120))
      .Add("Image", {{"sprite", Res("Sprites/Examples/Button")}, {"imageType", 1}})
      .Add("Button", {{"targetGraphic", Ref("main/ok")}})
      .Child("label")
      .Add("RectTransform", ui::Stretch())
      .Add("Text", {{"text", "OK"}, {"fontSize", 60}, {"alignment", "MiddleCenter"}});
  root.Child("hint").Active(false);
  return root;
}
