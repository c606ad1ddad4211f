/*
 * Lays out UI nodes and checks which of them a pointer reaches, first through direct raycasts and
 * then through pushed pointer events. Points are given in layout coordinates and pass through
 * Screen before they meet the raycaster or the input queue. Queued events are handled by the next
 * Frame, so expectations on clicks and drags come after it. Masks, canvas order, clipping and
 * groups are each tested by what they let through or hold back.
 */
#include "UiFixture.h"
#include "runtime/ui/EventSystem.h"

namespace {
using runtime::GameObject;

// Logs callback names in arrival order, so a test can compare a whole gesture, its order included,
// with one list.
struct Recorder : runtime::Component,
                  runtime::IPointerDownHandler,
                  runtime::IPointerUpHandler,
                  runtime::IPointerClickHandler,
                  runtime::IBeginDragHandler,
                  runtime::IDragHandler,
                  runtime::IEndDragHandler {
  std::vector<std::string> events;
  glm::vec2 lastDrag{0.0f};
  void OnPointerDown(runtime::PointerEventData&) override { events.push_back("down"); }
  void OnPointerUp(runtime::PointerEventData&) override { events.push_back("up"); }
  void OnPointerClick(runtime::PointerEventData&) override { events.push_back("click"); }
  void OnBeginDrag(runtime::PointerEventData&) override { events.push_back("begin"); }
  void OnDrag(runtime::PointerEventData& e) override {
    events.push_back("drag");
    lastDrag = e.position;
  }
  void OnEndDrag(runtime::PointerEventData&) override { events.push_back("end"); }
};

TEST_F(UiFixture, HitTestPicksTheTopmostTargetAndSkipsNonTargets) {
  ImageNode("back", {0, 0}, {400, 400});
  auto& front = ImageNode("front", {100, 0}, {200, 200});
  auto& label = ImageNode("label", {100, 0}, {50, 50});
  label.raycastTarget = false;  // drawn on top but lets the pointer through
  Frame();
  // Rectangles are centred on their positions: back spans -200 to 200 both ways, front spans 0 to
  // 200 across and -100 to 100 up. So (190, 90) is still in front, (-190, 190) is in back alone,
  // and (250, 0) misses both. The first point also lies under the label, which must not appear.
  struct Case {
    glm::vec2 point;
    const char* top;
  } cases[] = {{{100, 0}, "front"}, {{-150, 0}, "back"}, {{190, 90}, "front"}, {{-190, 190}, "back"}, {{250, 0}, nullptr}, {{500, 500}, nullptr}};
  for (const Case& c : cases) {
    auto hits = runtime::UiSystem::RaycastAll(Screen(c.point));
    if (!c.top) {
      EXPECT_TRUE(hits.empty()) << c.point.x << " " << (hits.empty() ? "" : hits[0].gameObject->name());
      continue;
    }
    ASSERT_FALSE(hits.empty()) << c.point.x;
    EXPECT_EQ(hits[0].gameObject->name(), c.top) << c.point.x;
  }
  EXPECT_EQ(runtime::UiSystem::RaycastAll(Screen({100, 0})).size(), 2u);  // front, then back
  (void)front;
}

TEST_F(UiFixture, FullScreenMaskTakesEveryPressUntilItGoesAway) {
  auto& btnRt = Node("button", {0, 0}, {300, 120});
  btnRt.gameObject().AddComponent<runtime::Image>();
  auto& button = btnRt.gameObject().AddComponent<runtime::Button>();
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  // The mask: a transparent stretched image over everything, drawn last.
  auto& mask = Node("Mask", {0, 0}, {0, 0});
  // Anchors at opposite corners with zero size make the mask as large as its parent.
  mask.SetAnchors({0, 0}, {1, 1});
  auto& maskImage = mask.gameObject().AddComponent<runtime::Image>();
  // Zero alpha hides the image but does not stop it from taking the pointer.
  maskImage.color = glm::vec4(0, 0, 0, 0);
  Tap({0, 0});
  EXPECT_EQ(clicks, 0);
  mask.gameObject().SetActive(false);
  Tap({0, 0});
  EXPECT_EQ(clicks, 1);
  // A mask in another canvas with a higher sorting order blocks as well.
  auto* top = GameObject::Create("Top");
  // The button's own mask is still inactive here, so the higher sorting order is what stops the
  // next tap, and the count stays at 1.
  top->AddComponent<runtime::Canvas>().sortingOrder = 10;
  auto& topMask = Node("TopMask", {0, 0}, {2000, 3000}, top);
  topMask.gameObject().AddComponent<runtime::Image>();
  Tap({0, 0});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiFixture, RectMask2DClipsHitsOutsideItsRectangle) {
  auto& viewport = Node("viewport", {0, 0}, {200, 200});
  viewport.gameObject().AddComponent<runtime::RectMask2D>();
  ImageNode("content", {0, 150}, {200, 400}, &viewport.gameObject());  // reaches 350 up
  Frame();
  // The viewport spans -100 to 100 and the content -50 to 350 in height. At 50 the point is inside
  // both; at 250 it is inside the content but clipped away.
  EXPECT_FALSE(runtime::UiSystem::RaycastAll(Screen({0, 50})).empty());
  EXPECT_TRUE(runtime::UiSystem::RaycastAll(Screen({0, 250})).empty());
}

TEST_F(UiFixture, CanvasGroupThatDoesNotBlockLetsClicksThrough) {
  ImageNode("under", {0, 0}, {400, 400});
  auto& over = ImageNode("over", {0, 0}, {400, 400});
  auto& group = over.gameObject().AddComponent<runtime::CanvasGroup>();
  Frame();
  EXPECT_EQ(runtime::UiSystem::RaycastAll(Screen({0, 0}))[0].gameObject->name(), "over");
  // No Frame follows this change: the next raycast must read the flag directly instead of a result
  // kept from the last frame.
  group.blocksRaycasts = false;
  EXPECT_EQ(runtime::UiSystem::RaycastAll(Screen({0, 0}))[0].gameObject->name(), "under");
}

TEST_F(UiFixture, PointerEventsReachTheNearestHandlerAboveTheHit) {
  auto& area = Node("control_area", {0, -400}, {1080, 600});
  area.gameObject().AddComponent<runtime::Image>();
  auto& rec = area.gameObject().AddComponent<Recorder>();
  // The child sits at the centre of the area, right under the press at (0, -400), but has no
  // recorder; the event has to climb to its parent.
  auto& child = ImageNode("child", {0, 0}, {100, 100}, &area.gameObject());
  (void)child;
  using runtime::Input;
  using runtime::PointerPhase;
  Input::PushPointer(PointerPhase::Down, Screen({0, -400}));
  Frame();
  EXPECT_EQ(rec.events, (std::vector<std::string>{"down"}));
  Input::PushPointer(PointerPhase::Move, Screen({4, -400}));  // below the drag threshold
  Frame();
  EXPECT_EQ(rec.events.size(), 1u);
  // Two moves queued in one frame are delivered separately. The first crosses the threshold,
  // giving both begin and drag, and the second gives another drag, so lastDrag ends at 200.
  Input::PushPointer(PointerPhase::Move, Screen({100, -400}));
  Input::PushPointer(PointerPhase::Move, Screen({200, -400}));
  Frame();
  EXPECT_EQ(rec.events, (std::vector<std::string>{"down", "begin", "drag", "drag"}));
  EXPECT_EQ(rec.lastDrag, Screen({200, -400}));
  // The release reports up, then click, then end, so a click handler runs before the drag is
  // closed.
  Input::PushPointer(PointerPhase::Up, Screen({200, -400}));
  Frame();
  // The same node took the drag, so the release still clicks.
  EXPECT_EQ(rec.events, (std::vector<std::string>{"down", "begin", "drag", "drag", "up", "click", "end"}));
}

TEST_F(UiFixture, ReleaseAwayFromThePressedButtonDoesNotClick) {
  auto& a = Node("a", {-300, 0}, {200, 200});
  a.gameObject().AddComponent<runtime::Image>();
  auto& button = a.gameObject().AddComponent<runtime::Button>();
  ImageNode("b", {300, 0}, {200, 200});
  int clicks = 0;
  button.onClick.AddListener([&] { ++clicks; });
  runtime::Input::PushPointer(runtime::PointerPhase::Down, Screen({-300, 0}));
  // Press and release are queued for the same frame, and the click is judged by where each one
  // landed, not by the press alone.
  runtime::Input::PushPointer(runtime::PointerPhase::Up, Screen({300, 0}));
  Frame();
  EXPECT_EQ(clicks, 0);
  button.interactable = false;
  Tap({-300, 0});
  EXPECT_EQ(clicks, 0);
  // The click that follows shows that the earlier silence came from the flag, not from a press
  // left hanging by the release over b.
  button.interactable = true;
  Tap({-300, 0});
  EXPECT_EQ(clicks, 1);
}
}  // namespace
