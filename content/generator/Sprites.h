#pragma once
// Generic pictures the UI and the board are built from. Each returns a Picture; write it with
// Output::Sprite (with SliceBorder for the stretchable ones) or Output::Png.
#include <string>

#include <glm/vec4.hpp>

#include "content/generator/Picture.h"

namespace content {

struct ButtonStyle {
  Rgba face = Hex(0x3fbf4f);
  float radius = 28.0f;
  float depth = 10.0f;      // the darker lip under the face
  float outline = 4.0f;     // 0: none
  Rgba outlineColor = Hex(0x1f3b22, 0.9f);
  bool gloss = true;        // a lighter band on the upper half
};

// A rounded button, drawn to be sliced: its corners stay whole when it is stretched.
Picture RoundedButton(int width, int height, const ButtonStyle& style = {});
// The borders (left, bottom, right, top) that keep a rounded picture's corners unstretched.
glm::vec4 SliceBorder(float radius, float depth = 0.0f);

// A panel background: a rounded card with a soft shadow and a header band of `headerHeight`.
Picture PanelBackground(int width, int height, Rgba body = Hex(0xfff6e0), Rgba header = Hex(0xff9a2e),
                        float radius = 40.0f, float headerHeight = 0.0f);

}  // namespace content
