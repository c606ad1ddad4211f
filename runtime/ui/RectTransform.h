#pragma once
// RectTransform: a UI node's rectangle, placed by anchors in its parent's rectangle. It sits beside
// the node's Transform and drives it: the pivot's local position is the anchor point plus
// anchoredPosition, so tweens, copies and code that move the Transform keep working; a move of the
// Transform becomes the new anchored position, and a parent that changes size carries its
// children along with their anchors.
//   anchorMin/anchorMax: parts (0..1) of the parent's rectangle; equal = a point, apart = stretch.
//   pivot: the point of this rectangle (0..1) that sits at the anchored position.
//   sizeDelta: size minus the anchors' span (the plain size when the anchors meet).
#include <array>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "runtime/core/Component.h"

namespace runtime {

struct UiRect {
  float x = 0, y = 0, width = 0, height = 0;
  glm::vec2 min() const { return {x, y}; }
  glm::vec2 max() const { return {x + width, y + height}; }
  glm::vec2 size() const { return {width, height}; }
  glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

class RectTransform final : public Component {
public:
  glm::vec2 anchorMin() const { return _anchorMin; }
  glm::vec2 anchorMax() const { return _anchorMax; }
  glm::vec2 pivot() const { return _pivot; }
  glm::vec2 sizeDelta() const { return _sizeDelta; }
  void SetAnchorMin(glm::vec2 v);
  void SetAnchorMax(glm::vec2 v);
  void SetAnchors(glm::vec2 min, glm::vec2 max);
  void SetPivot(glm::vec2 v);
  void SetSizeDelta(glm::vec2 v) { _sizeDelta = v; }

  glm::vec2 anchoredPosition() const;
  void SetAnchoredPosition(glm::vec2 p);
  glm::vec3 anchoredPosition3D() const;
  void SetAnchoredPosition3D(glm::vec3 p);

  // This node's rectangle in its own local units, around the pivot.
  UiRect rect() const;
  // Sets the size along the anchors' current span.
  void SetSizeWithCurrentAnchors(glm::vec2 size);
  // Corners in world space: bottom-left, top-left, top-right, bottom-right.
  std::array<glm::vec3, 4> GetWorldCorners() const;
  std::array<glm::vec3, 4> GetLocalCorners() const;

  // The parent's rectangle in the parent's local units (zero at the parent's origin when the
  // parent has no RectTransform).
  UiRect parentRect() const;
  // Brings the Transform in line with the anchors (the UI does this every frame, parents first).
  void Sync();
  // The same with the parent's rectangle already known (the UI's walk hands each node its
  // parent's); returns this node's rectangle for its children.
  UiRect SyncIn(const UiRect& parent);

  void Reflect(Fields& f) override;
  void Awake() override;

private:
  glm::vec2 AnchorReference(const UiRect& parent) const;
  UiRect RectIn(const UiRect& parent) const;
  void Apply(glm::vec2 anchored);

  glm::vec2 _anchorMin{0.5f}, _anchorMax{0.5f}, _pivot{0.5f}, _sizeDelta{100.0f};
  // From content: placed once the parent is known (unless something moves the node first).
  bool _pendingContent = false;
  glm::vec2 _contentAnchored{0.0f};
  glm::vec3 _localAtRead{0.0f};
  // The anchor point at the last sync, to carry the node when its parent changes size.
  bool _synced = false;
  glm::vec2 _lastReference{0.0f};
  const Transform* _lastParent = nullptr;
};

}  // namespace runtime
