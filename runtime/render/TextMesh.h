#pragma once
// TextMesh: a 3D label (the numbers on the cars) drawn in its node's x-y plane, readable from a
// camera looking down +z. characterSize is the height of one em in world units; fontSize is the
// raster size in pixels that keeps it crisp at the size the label shows.
#include <string>

#include <glm/vec4.hpp>

#include "runtime/core/Component.h"
#include "runtime/render/TextTypes.h"

namespace runtime {

class TextMesh final : public Component {
public:
  std::string text;
  std::string font;              // resource path; "" for the default font chain
  int32_t fontSize = 64;
  float characterSize = 1.0f;
  TextAnchor anchor = TextAnchor::MiddleCenter;
  glm::vec4 color{1.0f};
  float lineSpacing = 1.0f;

  void Reflect(Fields& f) override;
  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace runtime
