// The built-in player's eyes and finger on a real headless UI: only buttons a press would reach
// are seen, and its gestures arrive as ordinary pointer events through the UI's hit-testing.
#include <gtest/gtest.h>

#include "game/autoplay/PointerHand.h"
#include "game/autoplay/UiLook.h"
#include "runtime/app/WindowHost.h"
#include "runtime/core/Core.h"
#include "runtime/input/Input.h"
#include "runtime/render/RenderComponents.h"
#include "runtime/render/Screen.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UiComponents.h"

namespace {

class Finger : public runtime::Component,
               public runtime::IPointerDownHandler,
               public runtime::IDragHandler,
               public runtime::IPointerUpHandler {
public:
  int downs = 0, drags = 0, ups = 0;
  glm::vec2 last{0.0f};
  void OnPointerDown(runtime::PointerEventData& e) override {
    ++downs;
    last = e.position;
  }
  void OnDrag(runtime::PointerEventData& e) override {
    ++drags;
    last = e.position;
  }
  void OnPointerUp(runtime::PointerEventData& e) override { ++ups; }
};

class AutoplayPointer : public ::testing::Test {
protected:
  void SetUp() override {
    runtime::Input::Reset();
    runtime::Screen::SetSize(540, 960);
    runtime::RegisterCoreComponents();
    runtime::RegisterRenderComponents();
    runtime::RegisterUiComponents();
    _scene = std::make_unique<runtime::Scene>();
    runtime::AddHeadlessSystems(*_scene);
    _game = Canvas("GameCanvas", 0);
    _panels = Canvas("PanelCanvas", 10);
  }
  void TearDown() override {
    _scene.reset();
    runtime::Input::Reset();
  }
  runtime::GameObject* Canvas(const char* name, int order) {
    auto* go = runtime::GameObject::Create(name);
    go->AddComponent<runtime::Canvas>().sortingOrder = order;
    return go;
  }
  // A node with an image at a canvas position (from the centre) and size, in 1080 x 1920 units.
  runtime::GameObject* Node(const char* name, runtime::GameObject* parent, glm::vec2 at, glm::vec2 size) {
    auto* go = runtime::GameObject::Create(name);
    go->transform().SetParent(&parent->transform(), false);
    auto& rt = go->AddComponent<runtime::RectTransform>();
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(at);
    go->AddComponent<runtime::Image>();
    return go;
  }
  runtime::Button& AddButton(const char* name, runtime::GameObject* parent, glm::vec2 at, glm::vec2 size, int* clicks) {
    auto* go = Node(name, parent, at, size);
    auto& b = go->AddComponent<runtime::Button>();
    b.onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
  // Runs frames at 60 a second, the finger feeding input before each.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      _hand.Step(_now);
      _scene->RunFrame(1.0f / 60);
      _now += 1.0 / 60;
    }
  }
  std::vector<std::string> Paths() {
    std::vector<std::string> out;
    for (const auto& b : autoplay::PressableButtons()) out.push_back(b.path);
    return out;
  }

  std::unique_ptr<runtime::Scene> _scene;
  runtime::GameObject* _game = nullptr;
  runtime::GameObject* _panels = nullptr;
  autoplay::PointerHand _hand;
  double _now = 0;
};

TEST_F(AutoplayPointer, SeesOnlyButtonsAPressWouldReach) {
  int a = 0, b = 0, c = 0, d = 0;
  auto* hud = Node("Hud", _game, {0, 0}, {1080, 1920});
  AddButton("Bomb", hud, {-300, -800}, {200, 200}, &a);
  AddButton("Skin", hud, {300, -800}, {200, 200}, &b);
  auto* panel = Node("SkinPanel", _panels, {300, -700}, {400, 400});  // covers the Skin button
  AddButton("close", panel, {0, 0}, {100, 100}, &c);
  auto& off = AddButton("buy", panel, {100, 100}, {100, 100}, &d);
  off.interactable = false;
  Frames(1);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"Hud/Bomb", "SkinPanel/close"}));

  // A hidden panel hides nothing.
  panel->SetActive(false);
  Frames(1);
  EXPECT_EQ(Paths(), (std::vector<std::string>{"Hud/Bomb", "Hud/Skin"}));

  // A full-screen mask on a higher canvas takes every press: nothing is pressable.
  Node("Mask", Canvas("TopCanvas", 20), {0, 0}, {1080, 1920});
  Frames(1);
  EXPECT_TRUE(Paths().empty());
}

TEST_F(AutoplayPointer, ATapOnASeenButtonClicksThatButtonOnceThroughTheUi) {
  int bomb = 0, skin = 0;
  auto* hud = Node("Hud", _game, {0, 0}, {1080, 1920});
  AddButton("Bomb", hud, {-300, -800}, {200, 200}, &bomb);
  AddButton("Skin", hud, {300, -800}, {200, 200}, &skin);
  Frames(1);
  const auto seen = autoplay::PressableButtons();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[1].centre.x, 270 + 150, 1.0f);  // 540 px wide: half a canvas unit per pixel
  EXPECT_NEAR(seen[1].centre.y, 480 - 400, 1.0f);
  _hand.Tap(_now, seen[1].centre);
  EXPECT_TRUE(_hand.busy());
  Frames(2);
  EXPECT_EQ(bomb, 0);
  EXPECT_EQ(skin, 0);  // pressed, not yet released
  Frames(10);
  EXPECT_FALSE(_hand.busy());
  EXPECT_EQ(skin, 1);
  EXPECT_EQ(bomb, 0);
}

TEST_F(AutoplayPointer, ADragArrivesAsPressSlideAndReleaseOverSeveralFrames) {
  auto* area = Node("ControlArea", _game, {0, 0}, {1080, 1920});
  auto& finger = area->AddComponent<Finger>();
  Frames(1);
  _hand.Drag(_now, {100, 300}, {400, 300}, 0.25, 1.0 / 60);
  Frames(3);
  EXPECT_EQ(finger.downs, 1);
  EXPECT_EQ(finger.ups, 0);
  Frames(30);
  EXPECT_EQ(finger.ups, 1);
  EXPECT_GE(finger.drags, 10);  // one slide sample per frame past the drag threshold
  EXPECT_NEAR(finger.last.x, 400, 0.5f);
  EXPECT_NEAR(finger.last.y, 300, 0.5f);
  EXPECT_FALSE(_hand.busy());
}

TEST_F(AutoplayPointer, CancelLiftsAFingerThatIsDown) {
  auto* area = Node("ControlArea", _game, {0, 0}, {1080, 1920});
  auto& finger = area->AddComponent<Finger>();
  Frames(1);
  _hand.Drag(_now, {100, 300}, {400, 300}, 1.0, 1.0 / 60);
  Frames(5);
  ASSERT_EQ(finger.downs, 1);
  _hand.Cancel();
  Frames(2);
  EXPECT_EQ(finger.ups, 1);
  EXPECT_FALSE(_hand.busy());
  _hand.Cancel();  // nothing down: nothing sent
  Frames(2);
  EXPECT_EQ(finger.ups, 1);
}

}  // namespace
