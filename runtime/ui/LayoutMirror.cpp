/*
 * Turns a UI tree between left-to-right and right-to-left in place: the root's own content first,
 * then the place and content of the nodes below it, down through the Transform children. Flipping
 * twice gives back the start, so one walk serves both directions. A flip cannot tell which way a
 * node already faces, so the flag kept on the root decides whether the walk runs.
 */
#include "runtime/ui/LayoutMirror.h"

#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/LayoutGroup.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"

namespace runtime {
namespace {

TextAnchor Mirrored(TextAnchor a) {
  switch (a) {
    case TextAnchor::UpperLeft: return TextAnchor::UpperRight;
    case TextAnchor::UpperRight: return TextAnchor::UpperLeft;
    case TextAnchor::MiddleLeft: return TextAnchor::MiddleRight;
    case TextAnchor::MiddleRight: return TextAnchor::MiddleLeft;
    case TextAnchor::LowerLeft: return TextAnchor::LowerRight;
    case TextAnchor::LowerRight: return TextAnchor::LowerLeft;
    default: return a;
  }
}

void MirrorPlace(GameObject& node) {
  auto* rt = node.GetComponent<RectTransform>();
  if (!rt) return;
  const glm::vec2 position = rt->anchoredPosition();
  const glm::vec2 min = rt->anchorMin(), max = rt->anchorMax(), pivot = rt->pivot();
  // The x anchors trade roles so that min stays at or below max: 0 to 0.25 becomes 0.75 to 1. The
  // span is unchanged, so sizeDelta can stay.
  rt->SetAnchors({1.0f - max.x, min.y}, {1.0f - min.x, max.y});
  rt->SetPivot({1.0f - pivot.x, pivot.y});
  // With anchor and pivot at 0, x = 20 puts the left edge 20 from the parent's left; with both at
  // 1, x = -20 puts the right edge 20 from its right.
  rt->SetAnchoredPosition({-position.x, position.y});
}

// The node's own way of reading across: its text, its row, its bar.
void MirrorContent(GameObject& node) {
  for (Text* text : node.GetComponents<Text>()) text->alignment = Mirrored(text->alignment);
  for (LayoutGroup* group : node.GetComponents<LayoutGroup>()) group->rightToLeft = !group->rightToLeft;
  for (Slider* slider : node.GetComponents<Slider>()) {
    if (slider->direction == SliderDirection::LeftToRight) slider->direction = SliderDirection::RightToLeft;
    else if (slider->direction == SliderDirection::RightToLeft) slider->direction = SliderDirection::LeftToRight;
  }
  for (Image* image : node.GetComponents<Image>())
    if (image->type == ImageType::Filled && image->fillMethod == FillMethod::Horizontal) image->fillOrigin = 1 - image->fillOrigin;
}

void MirrorChildren(GameObject& parent) {
  for (Transform* child : parent.transform().Children()) {
    GameObject& node = child->gameObject();
    const auto* keep = node.GetComponent<KeepLeftToRight>();
    if (!keep || !keep->keepPlace) MirrorPlace(node);
    // Ends the descent, moved or not: nodes below keep their places and content too.
    if (keep) continue;
    MirrorContent(node);
    MirrorChildren(node);
  }
}

}  // namespace

void MirroredLayout::Reflect(Fields& f) { f("mirrored", mirrored); }
void KeepLeftToRight::Reflect(Fields& f) { f("keepPlace", keepPlace); }

bool IsLayoutRightToLeft(const GameObject& root) {
  const auto* state = root.GetComponent<MirroredLayout>();
  return state && state->mirrored;
}

void SetLayoutRightToLeft(GameObject& root, bool rightToLeft) {
  // A root without MirroredLayout counts as left to right, so asking for that adds no component.
  if (IsLayoutRightToLeft(root) == rightToLeft) return;
  auto* state = root.GetComponent<MirroredLayout>();
  if (!state) state = &root.AddComponent<MirroredLayout>();
  state->mirrored = rightToLeft;
  MirrorContent(root);
  MirrorChildren(root);
}

}  // namespace runtime
