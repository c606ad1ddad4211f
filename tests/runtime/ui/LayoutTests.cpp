#include "UiFixture.h"
#include "runtime/ui/LayoutGroup.h"
#include "runtime/render/Camera.h"
#include "runtime/ui/UiConvert.h"

namespace {
using runtime::GameObject;
using runtime::RectTransform;

glm::vec2 Center(RectTransform& rt) {
  auto c = rt.GetWorldCorners();
  return (glm::vec2(c[0]) + glm::vec2(c[2])) * 0.5f;
}
glm::vec2 Size(RectTransform& rt) {
  auto c = rt.GetWorldCorners();
  return glm::vec2(c[2]) - glm::vec2(c[0]);
}

TEST_F(UiFixture, CanvasFitsTheReferenceResolutionToTheScreen) {
  Frame();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 0.5f);
  auto& rt = *canvasGo->GetComponent<RectTransform>();
  EXPECT_EQ(rt.rect().size(), glm::vec2(1080, 1920));
  auto corners = rt.GetWorldCorners();  // overlay: world positions are screen pixels
  EXPECT_EQ(glm::vec2(corners[0]), glm::vec2(0, 0));
  EXPECT_EQ(glm::vec2(corners[2]), glm::vec2(540, 960));
}

TEST_F(UiFixture, AnchorsPivotAndStretchPlaceTheRectangle) {
  auto& topRight = Node("coin", {-50, -40}, {100, 80});
  topRight.SetAnchors({1, 1}, {1, 1});
  topRight.SetPivot({1, 1});
  topRight.SetAnchoredPosition({-50, -40});
  auto& bar = Node("bar", {0, 0}, {-100, 200});
  bar.SetAnchors({0, 0}, {1, 0});
  bar.SetPivot({0.5f, 0});
  bar.SetAnchoredPosition({0, 20});
  Frame();
  // Screen pixels: the canvas is 540 x 960, half a pixel per unit.
  auto c = topRight.GetWorldCorners();
  EXPECT_EQ(glm::vec2(c[2]), glm::vec2(540 - 25, 960 - 20));
  EXPECT_EQ(Size(topRight), glm::vec2(50, 40));
  EXPECT_EQ(bar.rect().size(), glm::vec2(980, 200));
  EXPECT_EQ(glm::vec2(bar.GetWorldCorners()[0]), glm::vec2(25, 10));
  // A bigger screen: the stretched bar and the corner coin follow their anchors.
  runtime::Screen::SetSize(1080, 1920);
  Frame();
  EXPECT_EQ(glm::vec2(topRight.GetWorldCorners()[2]), glm::vec2(1080 - 50, 1920 - 40));
  EXPECT_EQ(glm::vec2(bar.GetWorldCorners()[0]), glm::vec2(50, 20));
  runtime::Screen::SetSize(540, 960);
}

TEST_F(UiFixture, MovingTheTransformMovesTheAnchoredPositionAndCopiesKeepTheirPlace) {
  auto& icon = Node("GoldImage", {100, 200}, {80, 80});
  icon.SetAnchors({0, 1}, {0, 1});
  icon.SetAnchoredPosition({100, -200});
  Frame();
  glm::vec3 lp = icon.transform().localPosition();
  icon.transform().SetLocalPosition(lp + glm::vec3(30, 0, 0));
  Frame();
  EXPECT_EQ(icon.anchoredPosition(), glm::vec2(130, -200));
  // A copy under another parent that keeps its world placement stays where the original is.
  auto& top = Node("TopCanvas", {0, 300}, {1080, 1920});
  GameObject* clone = runtime::Instantiate(icon.gameObject(), &top.transform(), true);
  Frame();
  EXPECT_LT(glm::length(clone->transform().position() - icon.transform().position()), 1e-3f);
  // A copy that keeps its local placement sits the same way in its new parent.
  GameObject* local = runtime::Instantiate(icon.gameObject(), &top.transform(), false);
  Frame();
  EXPECT_EQ(local->GetComponent<RectTransform>()->anchoredPosition(), glm::vec2(130, -200));
}

TEST_F(UiFixture, ContentAnchoredPositionIsAppliedUnderItsParent) {
  auto tmpl = runtime::ParseTemplate(R"({"name": "row", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
       "anchoredPosition": [40, -60], "sizeDelta": [200, 50]}]})", "row");
  GameObject* row = runtime::Instantiate(*tmpl, &canvasGo->transform());
  ASSERT_NE(row, nullptr);
  Frame();
  auto& rt = *row->GetComponent<RectTransform>();
  EXPECT_EQ(rt.anchoredPosition(), glm::vec2(40, -60));
  EXPECT_EQ(glm::vec2(rt.GetWorldCorners()[1]), glm::vec2(20, 960 - 30));  // top-left, in pixels
}

TEST_F(UiFixture, LayoutGroupsPlaceTheirChildren) {
  auto& row = Node("row", {0, 0}, {600, 100});
  auto& h = row.gameObject().AddComponent<runtime::HorizontalLayoutGroup>();
  h.spacing = 20;
  h.padding.left = 10;
  h.childForceExpandWidth = false;
  h.childForceExpandHeight = false;
  std::vector<RectTransform*> kids;
  for (int i = 0; i < 3; ++i) kids.push_back(&Node("k", {0, 0}, {100, 50}, &row.gameObject()));
  auto& hidden = Node("hidden", {0, 0}, {100, 50}, &row.gameObject());
  hidden.gameObject().SetActive(false);
  Frame();
  // Canvas units from the canvas centre: the row spans -300..300, children from -290.
  for (int i = 0; i < 3; ++i) {
    glm::vec2 cu = (Center(*kids[i]) - glm::vec2(270, 480)) * 2.0f;
    EXPECT_NEAR(cu.x, -290 + 50 + 120 * i, 1e-3f) << i;
    EXPECT_NEAR(cu.y, 25, 1e-3f) << i;  // upper-left alignment: top of the row
  }

  auto& col = Node("col", {0, 0}, {200, 500});
  auto& v = col.gameObject().AddComponent<runtime::VerticalLayoutGroup>();
  v.childControlWidth = v.childControlHeight = true;
  v.childForceExpandWidth = v.childForceExpandHeight = true;
  auto& a = Node("a", {0, 0}, {50, 100}, &col.gameObject());
  auto& b = Node("b", {0, 0}, {50, 200}, &col.gameObject());
  Frame();
  // 200 units spare, split between the two; both as wide as the column.
  EXPECT_EQ(a.rect().size(), glm::vec2(200, 200));
  EXPECT_EQ(b.rect().size(), glm::vec2(200, 300));
  EXPECT_NEAR((Center(b).y - 480) * 2.0f, 250 - 200 - 150, 1e-3f);

  auto& grid = Node("grid", {0, 0}, {400, 400});
  auto& g = grid.gameObject().AddComponent<runtime::GridLayoutGroup>();
  g.cellSize = {100, 100};
  g.spacing = {10, 10};
  g.constraint = runtime::GridConstraint::FixedColumnCount;
  g.constraintCount = 3;
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(&Node("c", {0, 0}, {1, 1}, &grid.gameObject()));
  Frame();
  glm::vec2 c4 = (Center(*cells[4]) - glm::vec2(270, 480)) * 2.0f;
  EXPECT_NEAR(c4.x, -200 + 110 + 50, 1e-3f);  // second row, second column
  EXPECT_NEAR(c4.y, 200 - 110 - 50, 1e-3f);
  EXPECT_EQ(cells[4]->rect().size(), glm::vec2(100, 100));
}

TEST_F(UiFixture, ScreenUiAndWorldPointsConvertThroughTheCameras) {
  // A camera canvas in front of the UI camera, as the game's UI scene has it.
  auto* camGo = GameObject::Create("UICamera");
  auto& cam = camGo->AddComponent<runtime::Camera>();
  cam.isMain = true;
  camGo->transform().SetPosition({0, 0, -50});
  canvas->renderMode = runtime::CanvasRenderMode::ScreenSpaceCamera;
  canvas->worldCamera = &cam;
  auto& label = Node("Car2048Count", {300, 700}, {100, 60});
  Frame();
  const runtime::Camera* ec = runtime::EventCameraOf(label);
  ASSERT_EQ(ec, &cam);
  // UI -> screen: a camera canvas fills the screen like an overlay would.
  glm::vec2 s = runtime::RectTransformUtility::WorldToScreenPoint(ec, label.transform().position());
  EXPECT_NEAR(s.x, 270 + 150, 1e-2f);
  EXPECT_NEAR(s.y, 480 + 350, 1e-2f);
  // Screen -> UI plane -> screen again.
  glm::vec3 onPlane;
  ASSERT_TRUE(runtime::RectTransformUtility::ScreenPointToWorldPointInRectangle(label, {100, 200}, ec, onPlane));
  glm::vec2 back = runtime::RectTransformUtility::WorldToScreenPoint(ec, onPlane);
  EXPECT_NEAR(back.x, 100, 1e-2f);
  EXPECT_NEAR(back.y, 200, 1e-2f);
  EXPECT_TRUE(runtime::RectTransformUtility::RectangleContainsScreenPoint(label, s, ec));
  // UI -> world: through the game camera at a depth.
  auto* gameCamGo = GameObject::Create("GameCamera");
  auto& gameCam = gameCamGo->AddComponent<runtime::Camera>();
  gameCamGo->transform().SetPosition({0, 8, -6});
  gameCamGo->transform().SetEulerAngles({35, 0, 0});
  runtime::Ray ray = gameCam.ScreenPointToRay(s);
  glm::vec3 world = ray.GetPoint(12.0f);
  glm::vec3 screenAgain = gameCam.WorldToScreenPoint(world);
  EXPECT_NEAR(screenAgain.x, s.x, 1e-2f);
  EXPECT_NEAR(screenAgain.y, s.y, 1e-2f);
  // And hits land where they are drawn: a press at the label's screen point hits it.
  label.gameObject().AddComponent<runtime::Image>();
  auto hits = runtime::UiSystem::RaycastAll(s);
  ASSERT_FALSE(hits.empty());
  EXPECT_EQ(hits[0].gameObject->name(), "Car2048Count");
  EXPECT_EQ(hits[0].camera, &cam);
}
}  // namespace
