/*
 * Stores each pixel as four bytes, while the colour arithmetic runs in floats. Shape fills and
 * picture copies go through Blend, which reads the old pixel with At and stores the mix with Set.
 * Later painting covers earlier painting, so the order of calls decides what shows.
 */
#include "content/generator/Picture.h"

#include <algorithm>
#include <cmath>

#include <glm/vec3.hpp>

namespace content {
namespace {
uint8_t Byte(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Rgba Hex(uint32_t rrggbb, float alpha) {
  return Rgba(((rrggbb >> 16) & 0xff) / 255.0f, ((rrggbb >> 8) & 0xff) / 255.0f,
              (rrggbb & 0xff) / 255.0f, alpha);
}

Rgba Shade(Rgba c, float amount) {
  glm::vec3 rgb(c);
  glm::vec3 target = amount >= 0 ? glm::vec3(1.0f) : glm::vec3(0.0f);
  float t = std::min(1.0f, std::abs(amount));
  rgb = rgb + (target - rgb) * t;
  return Rgba(rgb, c.a);
}

Picture::Picture(int width, int height, Rgba fill)
    : _width(std::max(0, width)), _height(std::max(0, height)),
      _pixels(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4) {
  for (int y = 0; y < _height; ++y)
    for (int x = 0; x < _width; ++x) Set(x, y, fill);
}

Rgba Picture::At(int x, int y) const {
  // Outside the canvas everything reads as transparent black.
  if (x < 0 || y < 0 || x >= _width || y >= _height) return Rgba(0.0f);
  const uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
  return Rgba(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

void Picture::Set(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return;
  uint8_t* p = &_pixels[(static_cast<size_t>(y) * _width + x) * 4];
  p[0] = Byte(c.r);
  p[1] = Byte(c.g);
  p[2] = Byte(c.b);
  p[3] = Byte(c.a);
}

void Picture::Blend(int x, int y, Rgba c, float coverage) {
  if (x < 0 || y < 0 || x >= _width || y >= _height) return;
  float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
  if (a <= 0.0f) return;
  Rgba d = At(x, y);
  float outA = a + d.a * (1.0f - a);
  // Dividing by the new alpha keeps the colour straight: paint on a fully transparent pixel keeps
  // its own colour instead of darkening.
  glm::vec3 rgb = outA > 0.0f ? (glm::vec3(c) * a + glm::vec3(d) * d.a * (1.0f - a)) / outA
                              : glm::vec3(0.0f);
  Set(x, y, Rgba(rgb, outA));
}

void Picture::FillShape(const std::function<float(glm::vec2)>& distance,
                        const std::function<Rgba(glm::vec2)>& paint) {
  for (int y = 0; y < _height; ++y)
    for (int x = 0; x < _width; ++x) {
      glm::vec2 p(x + 0.5f, y + 0.5f);
      // Measured at the pixel's centre, distance -0.5 gives full coverage, 0 gives half and 0.5
      // gives none.
      float coverage = std::clamp(0.5f - distance(p), 0.0f, 1.0f);
      if (coverage > 0.0f) Blend(x, y, paint(p), coverage);
    }
}

void Picture::FillShape(const std::function<float(glm::vec2)>& distance, Rgba c) {
  FillShape(distance, [c](glm::vec2) { return c; });
}

void Picture::Draw(const Picture& other, int x, int y) {
  for (int j = 0; j < other._height; ++j)
    for (int i = 0; i < other._width; ++i) Blend(x + i, y + j, other.At(i, j));
}

}  // namespace content
