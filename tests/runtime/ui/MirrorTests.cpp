// Right-to-left screens: a panel laid out for left-to-right readers, mirrored, is drawn and
// touched on the other side, and mirrored again is as it was.
#include "UiFixture.h"
#include "runtime/ui/LayoutGroup.h"
#include "runtime/ui/LayoutMirror.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"

namespace {
using runtime::RectTransform;

glm::vec2 Center(RectTransform& rt) {
  auto c = rt.GetWorldCorners();
  return (glm::vec2(c[0]) + glm::vec2(c[2])) * 0.5f;
}

// A card with a close button in its top-right corner, a title aligned left, a row of three
// channel buttons, a progress bar and a phone number row that reads left to right everywhere.
struct Card {
  RectTransform* panel;
  RectTransform* close;
  runtime::Text* title;
  std::vector<RectTransform*> row;
  runtime::Slider* bar;
  RectTransform* bar_fill;
  RectTransform* phone;
  RectTransform* areaCode;
  runtime::Text* areaText;
  RectTransform* number;  // keeps its place too: the dialling code stays before it
};

struct Mirror : UiFixture {
  Card Make() {
    Card c;
    c.panel = &Node("Panel", {0, 0}, {900, 1200});
    auto* p = &c.panel->gameObject();
    c.close = &Node("CloseBtn", {-60, -60}, {120, 120}, p);
    c.close->SetAnchors({1, 1}, {1, 1});
    c.close->gameObject().AddComponent<runtime::Image>();
    c.close->gameObject().AddComponent<runtime::Button>().onClick.AddListener([this] { ++closed; });
    auto& title = Node("Title", {0, -100}, {600, 100}, p);
    c.title = &title.gameObject().AddComponent<runtime::Text>();
    c.title->text = "Settings";
    c.title->alignment = runtime::TextAnchor::MiddleLeft;
    auto& row = Node("Row", {0, 200}, {900, 200}, p);
    auto& group = row.gameObject().AddComponent<runtime::HorizontalLayoutGroup>();
    group.childForceExpandWidth = false;
    group.spacing = 30;
    for (const char* name : {"First", "Second", "Third"}) c.row.push_back(&Node(name, {0, 0}, {200, 200}, &row.gameObject()));
    auto& bar = Node("Bar", {0, -200}, {800, 40}, p);
    c.bar_fill = &Node("Fill", {0, 0}, {0, 0}, &bar.gameObject());
    c.bar = &bar.gameObject().AddComponent<runtime::Slider>();
    c.bar->fillRect = c.bar_fill;
    c.bar->SetValue(0.25f);
    c.phone = &Node("Phone", {0, -400}, {800, 100}, p);
    c.phone->gameObject().AddComponent<runtime::KeepLeftToRight>();
    c.areaCode = &Node("Area", {-300, 0}, {200, 100}, &c.phone->gameObject());
    c.areaText = &c.areaCode->gameObject().AddComponent<runtime::Text>();
    c.areaText->text = "+971";
    c.areaText->alignment = runtime::TextAnchor::MiddleLeft;
    c.number = &Node("Number", {110, -550}, {600, 100}, p);
    c.number->gameObject().AddComponent<runtime::KeepLeftToRight>().keepPlace = true;
    Frame();
    return c;
  }
  int closed = 0;
};

TEST_F(Mirror, TheCloseButtonOfAMirroredPanelClosesWhereItIsDrawn) {
  Card c = Make();
  const glm::vec2 authored = Center(*c.close);
  runtime::SetLayoutRightToLeft(c.panel->gameObject(), true);
  Frame();
  const glm::vec2 drawn = Center(*c.close);
  // Drawn in the top-left corner now: the mirror of where it was across the panel's middle.
  EXPECT_NEAR(drawn.x, 540.0f - authored.x, 0.5f);
  EXPECT_NEAR(drawn.y, authored.y, 0.5f);
  // A touch where it was drawn before reaches nothing; one where it is drawn closes.
  runtime::Input::PushPointer(runtime::PointerPhase::Down, authored);
  runtime::Input::PushPointer(runtime::PointerPhase::Up, authored);
  Frame();
  EXPECT_EQ(closed, 0);
  runtime::Input::PushPointer(runtime::PointerPhase::Down, drawn);
  runtime::Input::PushPointer(runtime::PointerPhase::Up, drawn);
  Frame();
  EXPECT_EQ(closed, 1);
}

TEST_F(Mirror, RowsTextsAndBarsReadFromTheRightWhilePhoneNumbersDoNot) {
  Card c = Make();
  std::vector<float> before;
  for (RectTransform* b : c.row) before.push_back(Center(*b).x);
  const glm::vec2 area = Center(*c.areaCode), phone = Center(*c.phone), number = Center(*c.number);
  runtime::SetLayoutRightToLeft(c.panel->gameObject(), true);
  Frame();
  // The first channel of the row is on the right, the others follow to its left.
  EXPECT_GT(Center(*c.row[0]).x, Center(*c.row[1]).x);
  EXPECT_GT(Center(*c.row[1]).x, Center(*c.row[2]).x);
  for (size_t i = 0; i < c.row.size(); ++i) EXPECT_NEAR(Center(*c.row[i]).x, 540.0f - before[i], 0.5f) << i;
  EXPECT_EQ(c.title->alignment, runtime::TextAnchor::MiddleRight);
  // The bar fills from the right: its quarter is the right end.
  EXPECT_EQ(c.bar->direction, runtime::SliderDirection::RightToLeft);
  EXPECT_NEAR(c.bar_fill->anchorMin().x, 0.75f, 1e-4f);
  EXPECT_NEAR(c.bar_fill->anchorMax().x, 1.0f, 1e-4f);
  // The phone row sits where it sat (it is centred) and keeps its inside: the area code on the left.
  EXPECT_NEAR(Center(*c.phone).x, phone.x, 0.5f);
  EXPECT_NEAR(Center(*c.areaCode).x, area.x, 0.5f);
  EXPECT_EQ(c.areaText->alignment, runtime::TextAnchor::MiddleLeft);
  EXPECT_NEAR(Center(*c.number).x, number.x, 0.5f);

  // Asked again, nothing changes; back to left to right, everything is where it was authored.
  runtime::SetLayoutRightToLeft(c.panel->gameObject(), true);
  Frame();
  EXPECT_GT(Center(*c.row[0]).x, Center(*c.row[2]).x);
  runtime::SetLayoutRightToLeft(c.panel->gameObject(), false);
  Frame();
  for (size_t i = 0; i < c.row.size(); ++i) EXPECT_NEAR(Center(*c.row[i]).x, before[i], 0.5f) << i;
  EXPECT_EQ(c.title->alignment, runtime::TextAnchor::MiddleLeft);
  EXPECT_EQ(c.bar->direction, runtime::SliderDirection::LeftToRight);
  EXPECT_NEAR(c.bar_fill->anchorMax().x, 0.25f, 1e-4f);
}
}  // namespace
