#pragma once
// What 3D labels and UI texts share: where text sits in its box, and how text gets drawn.
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace runtime {

enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

const char* TextAnchorName(TextAnchor a);
bool ParseTextAnchor(std::string_view name, TextAnchor& out);
// 0, 0.5 or 1 across and up: where the text block sits inside its box.
glm::vec2 TextAnchorFactors(TextAnchor a);

// One block of text to draw: a box in a plane (the model matrix maps the plane's x-y units to the
// world or to the screen), the raster size that keeps it crisp, and how many plane units one
// raster pixel covers.
struct TextItem {
  std::string text;
  std::string font;          // resource path of a font; "" for the default chain
  int rasterSize = 32;       // pixels per em when rasterised
  float unitsPerPixel = 1;   // plane units one raster pixel covers
  glm::mat4 model{1.0f};
  glm::vec2 boxMin{0.0f};    // the box in plane units (zero size: the anchor point)
  glm::vec2 boxSize{0.0f};
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = false;         // break lines at the box width
  float lineSpacing = 1.0f;
  glm::vec4 color{1.0f};
};

}  // namespace runtime
