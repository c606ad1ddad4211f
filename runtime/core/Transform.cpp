/*
 * Stores each node's placement relative to its parent and derives the world matrix and rotation
 * lazily. A change to local values or to the parent marks the node and its descendants dirty and
 * gives them new version numbers; the next world read recomputes up the parent chain as far as
 * needed. World setters convert to local values and go through the local setters, so they share
 * this path. Hierarchy edits must keep both sides in step: the child's parent pointer, and the
 * parent's child list or the scene's root list.
 */
#include "runtime/core/Transform.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"

namespace runtime {
namespace {
uint64_t g_version = 1;

float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  // Adding 360 to a tiny negative such as -0.000001 rounds to exactly 360, which this brings to 0.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Transform::~Transform() = default;

glm::quat Transform::EulerToQuat(const glm::vec3& d) {
  glm::quat qx = glm::angleAxis(glm::radians(d.x), glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(glm::radians(d.y), glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(glm::radians(d.z), glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

glm::vec3 Transform::QuatToEuler(const glm::quat& q) {
  // M = Ry * Rx * Rz: M12 = -sin x, M02/M22 give y, M10/M11 give z (m[col][row] in glm).
  glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // Rounding can push the sine just past 1, where asin would give NaN.
  float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  // Within about 0.26 degrees of straight up or down, y and z turn about nearly the same line and
  // can't be told apart, so the whole turn goes into y.
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  // Angles may differ from those put in while meaning the same rotation: (120, 0, 0) comes back as
  // about (60, 180, 180), since asin limits x to -90..90 before wrapping.
  return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

// Descends even when the node is already dirty, because each change must give the whole subtree
// new versions.
void Transform::MarkWorldDirty() {
  _worldDirty = true;
  _worldVersion = ++g_version;
  for (Transform* c : _children) c->MarkWorldDirty();
}

void Transform::UpdateWorld() const {
  if (!_worldDirty) return;
  // Scale applies first, then rotation, then translation. The world rotation is cached separately
  // because a matrix mixed with scale no longer yields it directly.
  glm::mat4 local = glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                    glm::scale(glm::mat4(1.0f), _localScale);
  if (_parent) {
    _world = _parent->localToWorldMatrix() * local;
    _worldRotation = _parent->rotation() * _localRotation;
  } else {
    _world = local;
    _worldRotation = _localRotation;
  }
  _worldDirty = false;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
  _localPosition = p;
  MarkWorldDirty();
}
void Transform::SetLocalRotation(const glm::quat& q) {
  _localRotation = glm::normalize(q);
  MarkWorldDirty();
}
void Transform::SetLocalScale(const glm::vec3& s) {
  _localScale = s;
  MarkWorldDirty();
}
glm::vec3 Transform::localEulerAngles() const { return QuatToEuler(_localRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& d) { SetLocalRotation(EulerToQuat(d)); }

const glm::mat4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  return _world;
}
glm::mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

glm::vec3 Transform::position() const { return glm::vec3(localToWorldMatrix()[3]); }
glm::quat Transform::rotation() const {
  UpdateWorld();
  return _worldRotation;
}
// Multiplies scales axis by axis up the chain, ignoring rotations between levels, so it is
// approximate when a rotated child sits under unevenly scaled parents.
glm::vec3 Transform::lossyScale() const {
  return _parent ? _parent->lossyScale() * _localScale : _localScale;
}
glm::vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }

void Transform::SetPosition(const glm::vec3& p) {
  if (_parent)
    SetLocalPosition(glm::vec3(_parent->worldToLocalMatrix() * glm::vec4(p, 1.0f)));
  else
    SetLocalPosition(p);
}
void Transform::SetRotation(const glm::quat& q) {
  if (_parent)
    SetLocalRotation(glm::inverse(_parent->rotation()) * q);
  else
    SetLocalRotation(q);
}
void Transform::SetEulerAngles(const glm::vec3& d) { SetRotation(EulerToQuat(d)); }
void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
  SetPosition(p);
  SetRotation(q);
}

glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
  return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1.0f));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}
// Rotation only: length is kept, unlike TransformPoint, which also applies scale and position.
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const { return rotation() * d; }
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
  return glm::inverse(rotation()) * d;
}

void Transform::Translate(const glm::vec3& delta, Space space) {
  if (space == Space::Self)
    SetPosition(position() + TransformDirection(delta));
  else
    SetPosition(position() + delta);
}

void Transform::Rotate(const glm::vec3& euler, Space space) {
  glm::quat r = EulerToQuat(euler);
  // Multiplying on the right turns about the node's own axes, on the left about the world's.
  if (space == Space::Self)
    SetLocalRotation(_localRotation * r);
  else
    SetRotation(r * rotation());
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
  glm::quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  // Both the offset from the point and the node's facing turn: a node at (0, 0, 1) turned 90
  // degrees about y round the origin moves to (1, 0, 0).
  SetPosition(point + r * (position() - point));
  SetRotation(r * rotation());
}

void Transform::LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp) {
  glm::vec3 dir = worldPoint - position();
  if (glm::length(dir) < 1e-6f) return;
  SetRotation(glm::quatLookAtLH(glm::normalize(dir), worldUp));
}

Transform* Transform::root() const {
  const Transform* t = this;
  while (t->_parent) t = t->_parent;
  return const_cast<Transform*>(t);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->_parent)
    if (t == ancestor) return true;
  return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == _parent) return;
  // IsChildOf also answers true for the node itself, so self-parenting is refused along with
  // longer cycles, which would make the upward walks endless.
  if (parent && parent->IsChildOf(this)) {
    Log::Error("SetParent: '" + gameObject().name() + "' cannot become a child of its own descendant");
    return;
  }
  // Read before relinking, while they still reflect the old parent.
  glm::vec3 worldPos = position();
  glm::quat worldRot = rotation();
  glm::vec3 worldScale = lossyScale();
  Scene& scene = gameObject().scene();
  if (_parent) {
    auto& siblings = _parent->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  } else {
    auto& roots = scene._roots;
    roots.erase(std::remove(roots.begin(), roots.end(), &gameObject()), roots.end());
  }
  _parent = parent;
  if (parent)
    parent->_children.push_back(this);
  else
    scene._roots.push_back(&gameObject());
  MarkWorldDirty();
  if (worldPositionStays) {
    glm::vec3 parentScale = parent ? parent->lossyScale() : glm::vec3(1.0f);
    glm::vec3 s = worldScale;
    // A world scale of 2 under a parent scale of 4 becomes 0.5. A zero parent axis can't be
    // divided by, so 0 is stored.
    for (int i = 0; i < 3; ++i) s[i] = parentScale[i] != 0 ? worldScale[i] / parentScale[i] : 0;
    _localScale = s;
    SetRotation(worldRot);
    SetPosition(worldPos);
  }
  // A root counts as having an active parent. This runs last, once links and placement are final.
  gameObject().UpdateActiveInHierarchy(parent ? parent->gameObject().activeInHierarchy() : true);
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) {
    Log::Error("GetChild: index " + std::to_string(index) + " out of range on '" + gameObject().name() + "'");
    return nullptr;
  }
  return _children[static_cast<size_t>(index)];
}

Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    // Empty parts and "." are skipped, so "a//./b" means "a/b". Only the first child with a
    // matching name is followed, with no second try if the rest is missing beneath it.
    if (part.empty() || part == ".") continue;
    const Transform* next = nullptr;
    for (Transform* c : t->_children)
      if (c->gameObject().name() == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
  }
  return t == this ? nullptr : const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
  const std::vector<Transform*>* list = _parent ? &_parent->_children : nullptr;
  if (list) {
    auto it = std::find(list->begin(), list->end(), this);
    return static_cast<int>(it - list->begin());
  }
  auto& roots = gameObject().scene()._roots;
  auto it = std::find(roots.begin(), roots.end(), &gameObject());
  return static_cast<int>(it - roots.begin());
}

namespace {
template <class T>
void MoveTo(std::vector<T*>& list, T* item, int index) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return;
  list.erase(it);
  // The index counts positions after removal: moving A to 1 in [A, B, C] gives [B, A, C], and
  // oversized values are cut to the end.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
  if (_parent)
    MoveTo(_parent->_children, this, index);
  else
    MoveTo(gameObject().scene()._roots, &gameObject(), index);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

void Transform::DetachChildren() {
  // Copied because SetParent removes entries from _children during the walk.
  std::vector<Transform*> children = _children;
  for (Transform* c : children) c->SetParent(nullptr, true);
}

void Transform::Reflect(Fields& f) {
  glm::vec3 p = _localPosition, s = _localScale;
  glm::quat r = _localRotation;
  f("localPosition", p);
  f("localRotation", r);
  f("localScale", s);
  // Loaded values bypass the setters, so the subtree is marked dirty once instead of three times.
  if (f.IsReading()) {
    _localPosition = p;
    _localRotation = glm::normalize(r);
    _localScale = s;
    MarkWorldDirty();
  }
}

}  // namespace runtime
