/*
 * Arranges a node's children in a row, a column or a grid. Children picks the participants and
 * their sizes, ArrangeAlong or Arrange computes top-left corners measured right and down from the
 * group's top-left corner, and Place turns each corner into anchors, size and pivot position.
 * Right-to-left mirroring happens in Place alone, so the arrangers always work left to right.
 */
#include "runtime/ui/LayoutGroup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/RectTransform.h"

namespace runtime {

void LayoutPadding::Reflect(Fields& f) {
  f("left", left);
  f("right", right);
  f("top", top);
  f("bottom", bottom);
}

void LayoutElement::Reflect(Fields& f) {
  f("ignoreLayout", ignoreLayout);
  f("preferredWidth", preferredWidth);
  f("preferredHeight", preferredHeight);
}

void LayoutGroup::Reflect(Fields& f) {
  f.Struct("padding", padding);
  f("rightToLeft", rightToLeft);
  // The alignment is stored by name, so reading has to parse it back.
  std::string a = TextAnchorName(childAlignment);
  f("childAlignment", a);
  if (f.IsReading() && !ParseTextAnchor(a, childAlignment))
    Log::Error("layout group: unknown childAlignment \"" + a + "\"");
}

// Inactive children and those about to be destroyed are left out, so their siblings close the gap.
// A negative preferred size keeps the current rectangle's size, while 0 is a real size. A disabled
// LayoutElement has no effect.
std::vector<LayoutGroup::Child> LayoutGroup::Children() const {
  std::vector<Child> out;
  for (Transform* t : transform().Children()) {
    GameObject& go = t->gameObject();
    if (!go.activeSelf() || go.IsDestroyPending()) continue;
    auto* le = go.GetComponent<LayoutElement>();
    if (le && le->isActiveAndEnabled() && le->ignoreLayout) continue;
    RectTransform& rt = EnsureRectTransform(go);
    glm::vec2 size = rt.rect().size();
    if (le && le->isActiveAndEnabled()) {
      if (le->preferredWidth >= 0) size.x = le->preferredWidth;
      if (le->preferredHeight >= 0) size.y = le->preferredHeight;
    }
    out.push_back({&rt, size});
  }
  return out;
}

void LayoutGroup::Place(RectTransform& child, float x, float y, float w, float h) const {
  if (rightToLeft) {
    const auto* self = gameObject().GetComponent<RectTransform>();
    // In a group 300 wide, a child 100 wide at x = 10 moves to 190, so the left padding becomes a
    // gap on the right.
    x = (self ? self->rect().width : 0.0f) - x - w;
  }
  child.SetAnchors(glm::vec2(0, 1), glm::vec2(0, 1));
  child.SetSizeDelta({w, h});
  glm::vec2 p = child.pivot();
  // The position is that of the pivot, with y pointing up. A 100 x 40 child at (10, 20) with a
  // centred pivot gets (60, -40).
  child.SetAnchoredPosition({x + p.x * w, -(y + (1.0f - p.y) * h)});
}

void HorizontalOrVerticalLayoutGroup::Reflect(Fields& f) {
  LayoutGroup::Reflect(f);
  f("spacing", spacing);
  f("childControlWidth", childControlWidth);
  f("childControlHeight", childControlHeight);
  f("childForceExpandWidth", childForceExpandWidth);
  f("childForceExpandHeight", childForceExpandHeight);
}

// `axis` is 0 for a row and 1 for a column. Three children of 100 with spacing 20 in an area of
// 400 leave 60 extra: expanding gives cells of 120 at 0, 140 and 280, while a centred block
// without expansion starts at 30.
void HorizontalOrVerticalLayoutGroup::ArrangeAlong(int axis) {
  auto kids = Children();
  if (kids.empty()) return;
  RectTransform& self = EnsureRectTransform(gameObject());
  glm::vec2 area = self.rect().size() -
                   glm::vec2(padding.left + padding.right, padding.top + padding.bottom);
  int cross = 1 - axis;
  bool control[2] = {childControlWidth, childControlHeight};
  bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
  float n = static_cast<float>(kids.size());
  float total = spacing * (n - 1);
  for (auto& k : kids) total += k.size[axis];
  // Children that do not fit keep their sizes and run past the end.
  float extra = std::max(0.0f, area[axis] - total);
  glm::vec2 align = TextAnchorFactors(childAlignment);
  align.y = 1.0f - align.y;  // measured down from the top
  // Space along the axis: stretched children, wider cells, or the block aligned.
  float start = (expand[axis] ? 0.0f : extra * align[axis]);
  float pos = start;
  for (auto& k : kids) {
    glm::vec2 size = k.size;
    float cell = size[axis];
    if (expand[axis]) {
      cell += extra / n;
      if (control[axis]) size[axis] = cell;
    }
    if (control[cross] && expand[cross]) size[cross] = area[cross];
    // Nonzero only in an expanded cell whose child keeps its size: 100 in a cell of 120, centred,
    // shifts by 10.
    float offAxis = (cell - size[axis]) * align[axis];
    float offCross = (area[cross] - size[cross]) * align[cross];
    glm::vec2 topLeft;
    topLeft[axis] = pos + offAxis;
    topLeft[cross] = offCross;
    Place(*k.rt, padding.left + topLeft.x, padding.top + topLeft.y, size.x, size.y);
    pos += cell + spacing;
  }
}

void GridLayoutGroup::Reflect(Fields& f) {
  LayoutGroup::Reflect(f);
  f("cellSize", cellSize);
  f("spacing", spacing);
  f("constraint", constraint);
  f("constraintCount", constraintCount);
}

void GridLayoutGroup::Arrange() {
  auto kids = Children();
  if (kids.empty()) return;
  RectTransform& self = EnsureRectTransform(gameObject());
  glm::vec2 area = self.rect().size() -
                   glm::vec2(padding.left + padding.right, padding.top + padding.bottom);
  int count = static_cast<int>(kids.size());
  int columns = 1;
  if (constraint == GridConstraint::FixedColumnCount) {
    columns = std::max(1, constraintCount);
  } else if (constraint == GridConstraint::FixedRowCount) {
    int rows = std::max(1, constraintCount);
    // Rounded up, so the constraint is the most rows used: 4 children with 3 rows give 2 columns
    // and 2 rows.
    columns = (count + rows - 1) / rows;
  } else {
    // The last column needs no spacing after it, hence the added one: width 320, cells of 100 and
    // spacing 10 give 330 / 110 = 3. The small term keeps rounding from losing a column.
    columns = std::max(1, static_cast<int>(std::floor((area.x + spacing.x + 1e-3f) / (cellSize.x + spacing.x))));
  }
  // Unused columns would widen the block and throw its alignment off.
  columns = std::min(columns, count);
  int rows = (count + columns - 1) / columns;
  glm::vec2 block(columns * cellSize.x + (columns - 1) * spacing.x, rows * cellSize.y + (rows - 1) * spacing.y);
  glm::vec2 align = TextAnchorFactors(childAlignment);
  align.y = 1.0f - align.y;
  // A block larger than the area gives a negative offset: 400 centred in 300 starts 50 before the
  // padding.
  glm::vec2 start = glm::vec2(padding.left, padding.top) + (area - block) * align;
  for (int i = 0; i < count; ++i) {
    int c = i % columns, r = i / columns;
    Place(*kids[i].rt, start.x + c * (cellSize.x + spacing.x), start.y + r * (cellSize.y + spacing.y),
          cellSize.x, cellSize.y);
  }
}

}  // namespace runtime
