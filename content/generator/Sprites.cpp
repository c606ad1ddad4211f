#include "content/generator/Sprites.h"

#include <algorithm>
#include <cmath>

#include "content/generator/Shapes.h"

namespace content {

Picture RoundedButton(int width, int height, const ButtonStyle& style) {
  Picture p(width, height);
  float w = static_cast<float>(width), h = static_cast<float>(height);
  float o = style.outline;
  // Lip, then face, then the outline around both.
  Shape whole = RoundedRect({o * 0.5f, o * 0.5f}, {w - o * 0.5f, h - o * 0.5f}, style.radius);
  p.FillShape(whole, Shade(style.face, -0.35f));
  Shape face = RoundedRect({o * 0.5f, o * 0.5f}, {w - o * 0.5f, h - o * 0.5f - style.depth}, style.radius);
  float top = o, bottom = h - style.depth - o;
  p.FillShape(face, [&](glm::vec2 q) {
    float t = std::clamp((q.y - top) / std::max(1.0f, bottom - top), 0.0f, 1.0f);
    return Shade(style.face, 0.12f - 0.2f * t);
  });
  if (style.gloss) {
    Shape band = RoundedRect({o + style.radius * 0.5f, o + 4.0f},
                             {w - o - style.radius * 0.5f, o + (bottom - top) * 0.42f},
                             style.radius * 0.6f);
    p.FillShape(band, Rgba(1, 1, 1, 0.22f));
  }
  if (o > 0.0f) p.FillShape(Outline(whole, o), style.outlineColor);
  return p;
}

glm::vec4 SliceBorder(float radius, float depth) {
  float r = std::ceil(radius) + 2.0f;
  return glm::vec4(r, r + depth, r, r);
}

Picture PanelBackground(int width, int height, Rgba body, Rgba header, float radius, float headerHeight) {
  Picture p(width, height);
  float w = static_cast<float>(width), h = static_cast<float>(height);
  const float shadow = 10.0f;
  // A soft shadow: the card's shape blurred by distance.
  Shape card = RoundedRect({shadow, shadow * 0.5f}, {w - shadow, h - shadow * 1.5f}, radius);
  p.FillShape(Grow(card, shadow), [&](glm::vec2 q) {
    float d = card(q - glm::vec2(0, shadow * 0.5f));
    float a = std::clamp(1.0f - d / shadow, 0.0f, 1.0f);
    return Rgba(0, 0, 0, 0.28f * a * a);
  });
  p.FillShape(card, body);
  if (headerHeight > 0.0f) {
    Shape band = Subtract(card, RoundedRect({0, shadow * 0.5f + headerHeight}, {w, h * 2}, 0));
    p.FillShape(band, [&](glm::vec2 q) {
      float t = std::clamp((q.y - shadow * 0.5f) / headerHeight, 0.0f, 1.0f);
      return Shade(header, 0.15f - 0.25f * t);
    });
  }
  p.FillShape(Outline(card, 4.0f), Shade(header, -0.3f));
  return p;
}

}  // namespace content
