// Template of the lucky draw: the six-sector wheel with its pointer, the score bar and the spin.
#include "content/generator/Template.h"
#include "content/generator/panels/RewardParts.h"

using namespace content;
using namespace rewardui;

QUARO_TEMPLATE("Prefab/Panels/LuckyDrawQuaroPanel") {
  Node root = PanelRoot("LuckyDrawQuaroPanel");
  Node& main = Card(root, 1000, 1480, 402, 20);
  CloseButton(main, 1000, 1480);
  Node& wheel = Pic(main, "Wheel", 0, 180, 820, 820, kWheel);
  // The pointer turns about its hub in the wheel's middle; at rest it points at sector 0.
  Pic(wheel, "ZhiZhen", 0, 0, 170, 510, kPointer);
  Bar(main, "main", "ScoreSlider", 0, -340, 760, 56);
  Label(main, "JinDu", 0, -415, 600, 70, "0/400", 46, kInk);
  Node& spin = Btn(main, "FreeGetBtn", 0, -580, 560, 160, kBtnGreen, 403, 60);
  (void)spin;
  root.Component("LuckyDrawQuaroPanel")
      ->update({{"CloseBtn", Ref("main/CloseBtn")}, {"FreeGetBtn", Ref("main/FreeGetBtn")},
                {"ZhiZhen", Ref("main/Wheel/ZhiZhen")}, {"ScoreSlider", Ref("main/ScoreSlider")},
                {"JinDu", Ref("main/JinDu")}});
  return root;
}
