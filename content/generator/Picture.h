#pragma once
// Picture: an RGBA canvas the content tool paints textures and sprites on. Rows run top to
// bottom, x to the right, as the PNG is written. Shapes are antialiased by coverage (a shape's
// signed distance, one pixel of soft edge) and composited "over" what is already there.
#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace content {

// A colour with straight (not premultiplied) alpha, channels 0..1.
using Rgba = glm::vec4;
Rgba Hex(uint32_t rrggbb, float alpha = 1.0f);
// Lighter (amount > 0) or darker (amount < 0) by mixing towards white or black.
Rgba Shade(Rgba c, float amount);

class Picture {
public:
  Picture() = default;
  Picture(int width, int height, Rgba fill = Rgba(0.0f));

  int width() const { return _width; }
  int height() const { return _height; }
  const std::vector<uint8_t>& pixels() const { return _pixels; }
  Rgba At(int x, int y) const;
  void Set(int x, int y, Rgba c);
  // Composites `c` with coverage 0..1 over the pixel.
  void Blend(int x, int y, Rgba c, float coverage = 1.0f);

  // Paints every pixel whose centre is inside the shape given by a signed distance (negative
  // inside, in pixels). `paint` gives the colour at a point (for gradients).
  void FillShape(const std::function<float(glm::vec2)>& distance,
                 const std::function<Rgba(glm::vec2)>& paint);
  void FillShape(const std::function<float(glm::vec2)>& distance, Rgba c);

  // Draws `other` with its top-left at (x, y), composited over.
  void Draw(const Picture& other, int x, int y);

private:
  int _width = 0;
  int _height = 0;
  std::vector<uint8_t> _pixels;
};

}  // namespace content
