#pragma once
// Layout groups place their active children in a row, a column or a grid inside their own
// rectangle (less padding), every frame before drawing and hit testing. Children are anchored at
// the group's top-left. A LayoutElement on a child can ask for a size or keep it out of the layout.
#include "runtime/core/Component.h"
#include "runtime/render/TextTypes.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace runtime {

class RectTransform;

struct LayoutPadding {
  int32_t left = 0, right = 0, top = 0, bottom = 0;
  void Reflect(Fields& f);
};

class LayoutElement final : public Component {
public:
  bool ignoreLayout = false;
  float preferredWidth = -1;   // < 0: the child's own width
  float preferredHeight = -1;
  void Reflect(Fields& f) override;
};

class LayoutGroup : public Component {
public:
  LayoutPadding padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  // Lays the children out from the right edge: a row's first child on the right, a grid's first
  // column on the right, the alignment across mirrored (right-to-left screens).
  bool rightToLeft = false;

  virtual void Arrange() = 0;
  void Reflect(Fields& f) override;

protected:
  struct Child {
    RectTransform* rt;
    glm::vec2 size;
  };
  std::vector<Child> Children() const;
  // Puts a child with its top-left corner at (x, y) below the group's top-left, size w x h (its
  // top-right corner, measured from the group's top-right, when right to left).
  void Place(RectTransform& child, float x, float y, float w, float h) const;
};

// A row (horizontal) or a column (vertical).
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
  float spacing = 0;
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = true;
  bool childForceExpandHeight = true;
  void Reflect(Fields& f) override;

protected:
  void ArrangeAlong(int axis);
};

class HorizontalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
  void Arrange() override { ArrangeAlong(0); }
};

class VerticalLayoutGroup final : public HorizontalOrVerticalLayoutGroup {
public:
  void Arrange() override { ArrangeAlong(1); }
};

enum class GridConstraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

// Cells of cellSize, filled row by row from the top-left.
class GridLayoutGroup final : public LayoutGroup {
public:
  glm::vec2 cellSize{100.0f, 100.0f};
  glm::vec2 spacing{0.0f};
  GridConstraint constraint = GridConstraint::Flexible;
  int32_t constraintCount = 2;
  void Arrange() override;
  void Reflect(Fields& f) override;
};

}  // namespace runtime
