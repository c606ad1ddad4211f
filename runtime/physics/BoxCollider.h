#pragma once
// BoxCollider: a box of `size` around `center`, both in the node's local space (so the node's
// scale scales it). Content fields: "center", "size", "isTrigger".
#include <glm/vec3.hpp>

#include "runtime/physics/Collider.h"

namespace runtime {

class BoxCollider final : public Collider {
public:
  // Smallest edge physics builds; a size below it (or a node scaled to nothing) is raised to it.
  static constexpr float kMinSize = 0.001f;

  const glm::vec3& center() const { return _center; }
  void SetCenter(const glm::vec3& center);
  const glm::vec3& size() const { return _size; }
  // A size with a zero, negative or non-finite edge logs one error line and is clamped.
  void SetSize(const glm::vec3& size);

  OrientedBox worldBox() const override;
  OrientedBox localBox() const override;

  void Reflect(Fields& f) override;

private:
  glm::vec3 _center{0.0f};
  glm::vec3 _size{1.0f};
};

}  // namespace runtime
