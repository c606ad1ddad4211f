/*
 * Builds flat-shaded meshes from simple solids and prints them as OBJ text. Every shape ends in
 * AddTriangle, which fixes the winding and appends to all four arrays, so the callers need not
 * care which way round they list corners. Vertices, normals and uvs grow in step, and ToObj
 * depends on that: it uses one index for all three.
 */
#include "content/generator/MeshData.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/geometric.hpp>

namespace content {
namespace {
constexpr float kPi = 3.14159265358979f;

// Five significant digits. Rounding dust is printed as plain 0: the cosine of a quarter turn may
// come out as -4.4e-08, and a negative zero would otherwise print as "-0".
std::string Num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.5g", std::abs(v) < 1e-7f ? 0.0f : v);
  return buf;
}
}  // namespace

void MeshData::AddTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 normal, glm::vec2 uv) {
  // The game's front faces wind so that cross(b - a, c - a) points along the normal (clockwise
  // seen from the front in a left-handed world), as the built-in shapes do.
  if (glm::dot(glm::cross(b - a, c - a), normal) < 0.0f) std::swap(b, c);
  // The normal may have any length but zero, which cannot be normalized.
  glm::vec3 n = glm::normalize(normal);
  // Corners are never shared between triangles, since neighbouring faces need their own normals
  // for hard edges; a quad therefore takes six vertices.
  for (glm::vec3 p : {a, b, c}) {
    triangles.push_back(static_cast<uint32_t>(vertices.size()));
    vertices.push_back(p);
    normals.push_back(n);
    uvs.push_back(uv);
  }
}

void MeshData::AddQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 normal, glm::vec2 uv) {
  // Split along the a-c diagonal, so the corners must run around the quad and not cross over.
  AddTriangle(a, b, c, normal, uv);
  AddTriangle(a, c, d, normal, uv);
}

void MeshData::AddBox(glm::vec3 centre, glm::vec3 size, glm::vec2 uv) { AddTaperedBox(centre, size, 0.0f, uv); }

void MeshData::AddTaperedBox(glm::vec3 centre, glm::vec3 size, float taper, glm::vec2 uv) {
  glm::vec3 h = size * 0.5f;
  // The top shrinks towards the centre line: a width of 2 with taper 0.25 gives a half width of 1
  // below and 0.75 above. Taper 0 is a plain box.
  glm::vec3 t(h.x * (1.0f - taper), h.y, h.z * (1.0f - taper));
  // Bottom corners b*, top corners t*: x-, z- first, counter-clockwise seen from above.
  glm::vec3 b0 = centre + glm::vec3(-h.x, -h.y, -h.z), b1 = centre + glm::vec3(h.x, -h.y, -h.z),
            b2 = centre + glm::vec3(h.x, -h.y, h.z), b3 = centre + glm::vec3(-h.x, -h.y, h.z);
  glm::vec3 t0 = centre + glm::vec3(-t.x, t.y, -t.z), t1 = centre + glm::vec3(t.x, t.y, -t.z),
            t2 = centre + glm::vec3(t.x, t.y, t.z), t3 = centre + glm::vec3(-t.x, t.y, t.z);
  auto face = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d) {
    // Taken from the corners, so the sides of a tapered box get tilted normals. The sign depends
    // on the corner order, hence the test against the centre.
    glm::vec3 n = glm::cross(b - a, d - a);
    glm::vec3 mid = (a + b + c + d) * 0.25f;
    if (glm::dot(n, mid - centre) < 0.0f) n = -n;  // outward
    AddQuad(a, b, c, d, n, uv);
  };
  face(b0, b1, t1, t0);  // back (-z)
  face(b2, b3, t3, t2);  // front (+z)
  face(b1, b2, t2, t1);  // right
  face(b3, b0, t0, t3);  // left
  face(t0, t1, t2, t3);  // top
  face(b0, b3, b2, b1);  // bottom
}

void MeshData::AddWheel(glm::vec3 centre, float radius, float width, int sides, glm::vec2 uv, glm::vec2 capUv) {
  sides = std::max(3, sides);
  float hx = width * 0.5f;
  auto rim = [&](int i, float x) {
    // Angle 0 is straight up. Corner `sides` is a full turn and meets corner 0 again.
    float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
    return centre + glm::vec3(x, std::cos(a) * radius, std::sin(a) * radius);
  };
  for (int i = 0; i < sides; ++i) {
    glm::vec3 a = rim(i, -hx), b = rim(i + 1, -hx), c = rim(i + 1, hx), d = rim(i, hx);
    glm::vec3 out = (a + b + c + d) * 0.25f - centre;
    // A side faces straight away from the axle; this clears what rounding leaves along it.
    out.x = 0.0f;
    AddQuad(a, b, c, d, out, uv);
    // Each cap is a fan around its centre, so a side adds four triangles in all: 14 sides make 56.
    AddTriangle(centre + glm::vec3(-hx, 0, 0), a, b, {-1, 0, 0}, capUv);
    AddTriangle(centre + glm::vec3(hx, 0, 0), d, c, {1, 0, 0}, capUv);
  }
}

glm::vec3 MeshData::boundsMin() const {
  glm::vec3 m(0.0f);
  // Starts from the first vertex, not from zero, which would wrongly count the origin as part of
  // the mesh. An empty mesh gives zero.
  for (size_t i = 0; i < vertices.size(); ++i) m = i ? glm::min(m, vertices[i]) : vertices[i];
  return m;
}

glm::vec3 MeshData::boundsMax() const {
  glm::vec3 m(0.0f);
  for (size_t i = 0; i < vertices.size(); ++i) m = i ? glm::max(m, vertices[i]) : vertices[i];
  return m;
}

std::string MeshData::ToObj(const std::string& comment) const {
  std::string out;
  if (!comment.empty()) out += "# " + comment + "\n";
  for (const glm::vec3& v : vertices) out += "v " + Num(v.x) + " " + Num(v.y) + " " + Num(v.z) + "\n";
  for (const glm::vec2& t : uvs) out += "vt " + Num(t.x) + " " + Num(t.y) + "\n";
  for (const glm::vec3& n : normals) out += "vn " + Num(n.x) + " " + Num(n.y) + " " + Num(n.z) + "\n";
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    out += "f";
    for (size_t k = 0; k < 3; ++k) {
      // OBJ counts from 1, the arrays from 0.
      std::string n = std::to_string(triangles[i + k] + 1);
      out += " " + n + "/" + n + "/" + n;
    }
    out += "\n";
  }
  return out;
}

glm::vec2 PaletteUv(int column, int row, int cells) {
  float c = static_cast<float>(cells);
  // The cell's centre keeps texture filtering away from the neighbouring colours. Rows count down
  // but v counts up, hence the flip: cell (0, 1) of 4 x 4 gives (0.125, 0.625).
  return {(column + 0.5f) / c, 1.0f - (row + 0.5f) / c};
}

}  // namespace content
