#pragma once
// Transform: a node's place in the hierarchy and in the world. Left-handed world: x right, y up,
// z forward. Euler angles are degrees applied z, then x, then y (q = qy * qx * qz).
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "runtime/core/Component.h"

namespace runtime {

enum class Space { Self, World };

class Transform final : public Component {
public:
  Transform() = default;
  ~Transform() override;

  // Local placement, relative to the parent.
  const glm::vec3& localPosition() const { return _localPosition; }
  const glm::quat& localRotation() const { return _localRotation; }
  const glm::vec3& localScale() const { return _localScale; }
  void SetLocalPosition(const glm::vec3& p);
  void SetLocalRotation(const glm::quat& q);
  void SetLocalScale(const glm::vec3& s);
  glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);

  // World placement.
  glm::vec3 position() const;
  glm::quat rotation() const;
  glm::vec3 lossyScale() const;
  glm::vec3 eulerAngles() const;
  void SetPosition(const glm::vec3& p);
  void SetRotation(const glm::quat& q);
  void SetEulerAngles(const glm::vec3& degrees);
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

  glm::vec3 forward() const;
  glm::vec3 up() const;
  glm::vec3 right() const;

  const glm::mat4& localToWorldMatrix() const;
  glm::mat4 worldToLocalMatrix() const;
  glm::vec3 TransformPoint(const glm::vec3& p) const;
  glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  glm::vec3 TransformDirection(const glm::vec3& d) const;
  glm::vec3 InverseTransformDirection(const glm::vec3& d) const;

  void Translate(const glm::vec3& delta, Space space = Space::Self);
  void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
  void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
  void LookAt(const glm::vec3& worldPoint, const glm::vec3& worldUp = {0, 1, 0});

  // Hierarchy.
  Transform* parent() const { return _parent; }
  Transform* root() const;
  // Moves the node under `parent` (none: to the scene root). With worldPositionStays the world
  // placement is kept; otherwise the local values are kept. Takes effect at once.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(_children.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& Children() const { return _children; }
  // A direct child by name, or a path of names "a/b/c"; none when absent.
  Transform* Find(std::string_view nameOrPath) const;
  bool IsChildOf(const Transform* ancestor) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  void DetachChildren();

  // Bumped whenever the world placement of this node changes (its own or an ancestor's change);
  // physics compares it to find placements set by game code.
  uint64_t WorldVersion() const { return _worldVersion; }

  void Reflect(Fields& fields) override;

  // Euler helpers in the engine's convention.
  static glm::quat EulerToQuat(const glm::vec3& degrees);
  static glm::vec3 QuatToEuler(const glm::quat& q);

private:
  friend class Scene;
  void MarkWorldDirty();
  void UpdateWorld() const;

  glm::vec3 _localPosition{0.0f};
  glm::quat _localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 _localScale{1.0f};
  Transform* _parent = nullptr;
  std::vector<Transform*> _children;

  mutable glm::mat4 _world{1.0f};
  mutable glm::quat _worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
  mutable bool _worldDirty = true;
  uint64_t _worldVersion = 1;
};

}  // namespace runtime
