/*
 * Builds one car mesh and the small picture that colours it. CarMesh puts together boxes, wheels
 * and window quads and gives each part the uv of one palette cell; CarSkin paints those cells from
 * a CarColors. The two meet in the order of Cell, which decides the cell a part points at, so the
 * colour list in CarSkin has to follow the same order.
 */
#include "content/generator/Cars.h"

#include <glm/geometric.hpp>

namespace content {
namespace {
constexpr int kCells = 4;
// Numbered along a row, then down, four to a row: kGlass = 3 is column 3 of row 0, kRim = 5 is
// column 1 of row 1.
enum Cell { kBody, kTrim, kCabin, kGlass, kTyre, kRim, kHeadlight, kTaillight };
glm::vec2 Uv(Cell c) { return PaletteUv(c % kCells, c / kCells, kCells); }

// The part of quad (a, b, c, d) inset by `u` along a-b and `v` along a-d, lifted off the face.
void Window(MeshData& m, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, float u, float v, glm::vec3 out) {
  // Blends the four corners: (0, 0) gives a, (1, 0) b, (1, 1) c and (0, 1) d, so the inset follows
  // a wall that narrows upwards.
  auto at = [&](float s, float t) { return a + (b - a) * s + (d - a) * t + (c - b - d + a) * s * t; };
  // Without the lift the glass would share the wall's plane and flicker against it. `out` must not
  // be zero.
  glm::vec3 lift = glm::normalize(out) * 0.006f;
  m.AddQuad(at(u, v) + lift, at(1 - u, v) + lift, at(1 - u, 1 - v) + lift, at(u, 1 - v) + lift, out, Uv(kGlass));
}
}  // namespace

MeshData CarMesh() {
  MeshData m;
  const float halfW = 0.5f, halfL = 0.9f;
  m.AddBox({0, 0.34f, 0}, {2 * halfW, 0.34f, 2 * halfL}, Uv(kBody));
  for (float z : {halfL + 0.01f, -halfL - 0.01f}) m.AddBox({0, 0.22f, z}, {2 * halfW + 0.04f, 0.12f, 0.06f}, Uv(kTrim));

  // The cabin: narrower at the top; windows on its four sides.
  const glm::vec3 cabin(0, 0.69f, -0.12f), size(0.86f, 0.36f, 1.0f);
  const float taper = 0.16f;
  m.AddTaperedBox(cabin, size, taper, Uv(kCabin));
  // Repeats the corner arithmetic of AddTaperedBox so the windows land on the cabin's walls;
  // change both together. The half width 0.43 becomes 0.43 * 0.84 = 0.3612 at the top.
  glm::vec3 h = size * 0.5f, t(h.x * (1 - taper), h.y, h.z * (1 - taper));
  glm::vec3 b0 = cabin + glm::vec3(-h.x, -h.y, -h.z), b1 = cabin + glm::vec3(h.x, -h.y, -h.z),
            b2 = cabin + glm::vec3(h.x, -h.y, h.z), b3 = cabin + glm::vec3(-h.x, -h.y, h.z);
  glm::vec3 t0 = cabin + glm::vec3(-t.x, t.y, -t.z), t1 = cabin + glm::vec3(t.x, t.y, -t.z),
            t2 = cabin + glm::vec3(t.x, t.y, t.z), t3 = cabin + glm::vec3(-t.x, t.y, t.z);
  auto outward = [&](glm::vec3 a, glm::vec3 b, glm::vec3 d) {
    glm::vec3 n = glm::cross(b - a, d - a);
    return glm::dot(n, a - cabin) < 0 ? -n : n;
  };
  Window(m, b3, b2, t2, t3, 0.1f, 0.18f, outward(b3, b2, t3));  // windscreen (+z)
  Window(m, b1, b0, t0, t1, 0.1f, 0.18f, outward(b1, b0, t1));  // rear window
  Window(m, b2, b1, t1, t2, 0.08f, 0.2f, outward(b2, b1, t2));  // right side
  Window(m, b0, b3, t3, t0, 0.08f, 0.2f, outward(b0, b3, t0));  // left side

  for (float x : {-0.28f, 0.28f}) {
    m.AddBox({x, 0.4f, halfL + 0.005f}, {0.2f, 0.08f, 0.02f}, Uv(kHeadlight));
    m.AddBox({x, 0.4f, -halfL - 0.005f}, {0.2f, 0.08f, 0.02f}, Uv(kTaillight));
  }
  // The axle height equals the radius, and an even number of sides puts one rim corner straight
  // down, so the tyres touch y = 0.
  for (float x : {-halfW - 0.01f, halfW + 0.01f})
    for (float z : {0.56f, -0.56f}) m.AddWheel({x, 0.2f, z}, 0.2f, 0.16f, 14, Uv(kTyre), Uv(kRim));
  return m;
}

Picture CarSkin(const CarColors& colors) {
  const int cell = 16;
  Picture p(cell * kCells, cell * kCells, Hex(0xffffff));
  Rgba cabin = colors.cabin.a > 0 ? colors.cabin : Shade(colors.body, 0.25f);
  // These fill the first two rows of cells; the other two keep the white the picture starts with.
  const Rgba cells[] = {colors.body, colors.trim, cabin, colors.glass,
                        colors.tyre, colors.rim, colors.headlight, colors.taillight};
  for (int i = 0; i < 8; ++i)
    for (int y = 0; y < cell; ++y)
      for (int x = 0; x < cell; ++x) p.Set((i % kCells) * cell + x, (i / kCells) * cell + y, cells[i]);
  return p;
}

}  // namespace content
