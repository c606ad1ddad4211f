/*
 * Turns anchors, pivot and size delta into a rectangle around the pivot and a local position on
 * the node's Transform. Unless a position from content is still waiting, the anchored position is
 * read back as the local position minus the anchor reference. The anchor, pivot and position
 * setters end in Apply, which writes the Transform and records the reference; SyncIn compares that
 * record with the present reference to carry the node along.
 */
#include "runtime/ui/RectTransform.h"

#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"

namespace runtime {

UiRect RectTransform::parentRect() const {
  Transform* p = transform().parent();
  if (!p) return {};
  if (auto* prt = p->gameObject().GetComponent<RectTransform>()) return prt->rect();
  return {};
}

// The anchor box's lower corner plus the pivot's share of its span. In a parent running from -100
// to 100, anchors 0 and 0.5 with pivot 0.5 give -100 and 0, so the reference is -50.
glm::vec2 RectTransform::AnchorReference(const UiRect& parent) const {
  glm::vec2 amin = parent.min() + _anchorMin * parent.size();
  glm::vec2 amax = parent.min() + _anchorMax * parent.size();
  return amin + (amax - amin) * _pivot;
}

UiRect RectTransform::rect() const { return RectIn(parentRect()); }

UiRect RectTransform::RectIn(const UiRect& parent) const {
  glm::vec2 size = _sizeDelta + (_anchorMax - _anchorMin) * parent.size();
  return {-_pivot.x * size.x, -_pivot.y * size.y, size.x, size.y};
}

glm::vec2 RectTransform::anchoredPosition() const {
  if (_pendingContent && transform().localPosition() == _localAtRead) return _contentAnchored;
  return glm::vec2(transform().localPosition()) - AnchorReference(parentRect());
}

void RectTransform::Apply(glm::vec2 anchored) {
  glm::vec2 ref = AnchorReference(parentRect());
  glm::vec3 lp = transform().localPosition();
  glm::vec3 want(ref + anchored, lp.z);
  if (want != lp) transform().SetLocalPosition(want);
  _pendingContent = false;
  _synced = true;
  _lastReference = ref;
  _lastParent = transform().parent();
}

void RectTransform::SetAnchoredPosition(glm::vec2 p) { Apply(p); }

glm::vec3 RectTransform::anchoredPosition3D() const {
  return glm::vec3(anchoredPosition(), transform().localPosition().z);
}

void RectTransform::SetAnchoredPosition3D(glm::vec3 p) {
  glm::vec3 lp = transform().localPosition();
  if (lp.z != p.z) transform().SetLocalPosition({lp.x, lp.y, p.z});
  Apply(glm::vec2(p));
}

void RectTransform::SetAnchorMin(glm::vec2 v) {
  // Read before the anchor changes, since the value is derived from it; read afterwards, it would
  // only reproduce the old local position and the node would stay put.
  glm::vec2 a = anchoredPosition();
  _anchorMin = v;
  Apply(a);
}

void RectTransform::SetAnchorMax(glm::vec2 v) {
  glm::vec2 a = anchoredPosition();
  _anchorMax = v;
  Apply(a);
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
  glm::vec2 a = anchoredPosition();
  _anchorMin = min;
  _anchorMax = max;
  Apply(a);
}

void RectTransform::SetPivot(glm::vec2 v) {
  glm::vec2 a = anchoredPosition();
  _pivot = v;
  Apply(a);
}

void RectTransform::SetSizeWithCurrentAnchors(glm::vec2 size) {
  // Inverse of RectIn: with a parent 200 wide and anchors 0 to 1, asking for 150 stores -50.
  _sizeDelta = size - (_anchorMax - _anchorMin) * parentRect().size();
}

std::array<glm::vec3, 4> RectTransform::GetLocalCorners() const {
  UiRect r = rect();
  return {glm::vec3(r.x, r.y, 0), glm::vec3(r.x, r.y + r.height, 0),
          glm::vec3(r.x + r.width, r.y + r.height, 0), glm::vec3(r.x + r.width, r.y, 0)};
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() const {
  auto c = GetLocalCorners();
  const Transform& t = transform();
  for (auto& p : c) p = t.TransformPoint(p);
  return c;
}

void RectTransform::Sync() { SyncIn(parentRect()); }

UiRect RectTransform::SyncIn(const UiRect& parent) {
  if (_pendingContent) {
    // Content named the anchored position; a node moved since (a copy kept at its world place,
    // code that moved it) keeps where it was put.
    if (transform().localPosition() == _localAtRead) {
      Apply(_contentAnchored);
      return RectIn(parent);
    }
    _pendingContent = false;
  }
  glm::vec2 ref = AnchorReference(parent);
  // A first sync or a new parent only records the reference, having no comparable earlier one. In
  // a centred parent growing from 200 to 300, an anchor at 1 moves from 100 to 150, so the node
  // gains 50.
  if (_synced && _lastParent == transform().parent() && ref != _lastReference) {
    glm::vec3 lp = transform().localPosition();
    transform().SetLocalPosition({lp.x + ref.x - _lastReference.x, lp.y + ref.y - _lastReference.y, lp.z});
  }
  _synced = true;
  _lastReference = ref;
  _lastParent = transform().parent();
  return RectIn(parent);
}

void RectTransform::Awake() {
  if (!_pendingContent) Sync();
}

void RectTransform::Reflect(Fields& f) {
  f("anchorMin", _anchorMin);
  f("anchorMax", _anchorMax);
  f("pivot", _pivot);
  f("sizeDelta", _sizeDelta);
  glm::vec2 a = anchoredPosition();
  f("anchoredPosition", a);
  if (f.IsReading()) {
    // The local position is kept as well, so that a later move of the node can be told apart from
    // the state at reading.
    _pendingContent = true;
    _contentAnchored = a;
    _localAtRead = transform().localPosition();
  }
}

}  // namespace runtime
