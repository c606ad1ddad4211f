#include "runtime/render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

namespace runtime {
namespace {
constexpr float kPi = 3.14159265358979f;

void AddQuad(Mesh& m, std::vector<glm::vec3>& v, std::vector<glm::vec3>& n, std::vector<glm::vec2>& uv,
             std::vector<uint32_t>& idx, glm::vec3 center, glm::vec3 right, glm::vec3 up) {
  // Corners counter-clockwise seen from the front (normal side) in a left-handed world.
  glm::vec3 normal = glm::normalize(glm::cross(up, right));
  auto base = static_cast<uint32_t>(v.size());
  v.push_back(center - right * 0.5f - up * 0.5f);
  v.push_back(center + right * 0.5f - up * 0.5f);
  v.push_back(center + right * 0.5f + up * 0.5f);
  v.push_back(center - right * 0.5f + up * 0.5f);
  for (int i = 0; i < 4; ++i) n.push_back(normal);
  uv.insert(uv.end(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  idx.insert(idx.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

std::shared_ptr<Mesh> MakeBox() {
  auto m = std::make_shared<Mesh>();
  std::vector<glm::vec3> v, n;
  std::vector<glm::vec2> uv;
  std::vector<uint32_t> idx;
  AddQuad(*m, v, n, uv, idx, {0, 0, -0.5f}, {1, 0, 0}, {0, 1, 0});   // front (-z)
  AddQuad(*m, v, n, uv, idx, {0, 0, 0.5f}, {-1, 0, 0}, {0, 1, 0});   // back (+z)
  AddQuad(*m, v, n, uv, idx, {0.5f, 0, 0}, {0, 0, 1}, {0, 1, 0});    // right
  AddQuad(*m, v, n, uv, idx, {-0.5f, 0, 0}, {0, 0, -1}, {0, 1, 0});  // left
  AddQuad(*m, v, n, uv, idx, {0, 0.5f, 0}, {1, 0, 0}, {0, 0, 1});    // top
  AddQuad(*m, v, n, uv, idx, {0, -0.5f, 0}, {1, 0, 0}, {0, 0, -1});  // bottom
  m->SetVertices(std::move(v));
  m->SetNormals(std::move(n));
  m->SetUVs(std::move(uv));
  m->SetTriangles(std::move(idx));
  return m;
}

std::shared_ptr<Mesh> MakeQuad(bool plane) {
  auto m = std::make_shared<Mesh>();
  std::vector<glm::vec3> v, n;
  std::vector<glm::vec2> uv;
  std::vector<uint32_t> idx;
  if (plane)
    AddQuad(*m, v, n, uv, idx, {0, 0, 0}, {1, 0, 0}, {0, 0, 1});
  else
    AddQuad(*m, v, n, uv, idx, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  m->SetVertices(std::move(v));
  m->SetNormals(std::move(n));
  m->SetUVs(std::move(uv));
  m->SetTriangles(std::move(idx));
  return m;
}

std::shared_ptr<Mesh> MakeCylinder() {
  constexpr int kSides = 24;
  auto m = std::make_shared<Mesh>();
  std::vector<glm::vec3> v, n;
  std::vector<glm::vec2> uv;
  std::vector<uint32_t> idx;
  for (int i = 0; i <= kSides; ++i) {
    float a = 2 * kPi * static_cast<float>(i) / kSides;
    glm::vec3 dir(std::cos(a), 0, std::sin(a));
    float u = static_cast<float>(i) / kSides;
    v.push_back(dir * 0.5f + glm::vec3(0, -0.5f, 0));
    v.push_back(dir * 0.5f + glm::vec3(0, 0.5f, 0));
    n.push_back(dir);
    n.push_back(dir);
    uv.push_back({u, 0});
    uv.push_back({u, 1});
  }
  for (uint32_t i = 0; i < kSides; ++i) {
    uint32_t b = i * 2;
    // Seen from outside the winding is clockwise in screen terms for a left-handed view.
    idx.insert(idx.end(), {b, b + 1, b + 3, b, b + 3, b + 2});
  }
  for (int cap = 0; cap < 2; ++cap) {
    float y = cap ? 0.5f : -0.5f;
    glm::vec3 normal(0, cap ? 1.0f : -1.0f, 0);
    auto center = static_cast<uint32_t>(v.size());
    v.push_back({0, y, 0});
    n.push_back(normal);
    uv.push_back({0.5f, 0.5f});
    for (int i = 0; i <= kSides; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / kSides;
      v.push_back({std::cos(a) * 0.5f, y, std::sin(a) * 0.5f});
      n.push_back(normal);
      uv.push_back({0.5f + std::cos(a) * 0.5f, 0.5f + std::sin(a) * 0.5f});
    }
    for (uint32_t i = 0; i < kSides; ++i) {
      uint32_t a = center + 1 + i, b = center + 2 + i;
      if (cap)
        idx.insert(idx.end(), {center, b, a});
      else
        idx.insert(idx.end(), {center, a, b});
    }
  }
  m->SetVertices(std::move(v));
  m->SetNormals(std::move(n));
  m->SetUVs(std::move(uv));
  m->SetTriangles(std::move(idx));
  return m;
}
}  // namespace

Mesh::~Mesh() { QueueGpuRelease(gpu, 1); }

std::shared_ptr<Mesh> Mesh::Builtin(std::string_view name) {
  std::string n(name);
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
  static std::shared_ptr<Mesh> box = [] { auto m = MakeBox(); m->_name = "Box"; return m; }();
  static std::shared_ptr<Mesh> plane = [] { auto m = MakeQuad(true); m->_name = "Plane"; return m; }();
  static std::shared_ptr<Mesh> quad = [] { auto m = MakeQuad(false); m->_name = "Quad"; return m; }();
  static std::shared_ptr<Mesh> cyl = [] { auto m = MakeCylinder(); m->_name = "Cylinder"; return m; }();
  if (n == "box" || n == "cube") return box;
  if (n == "plane") return plane;
  if (n == "quad") return quad;
  if (n == "cylinder") return cyl;
  return nullptr;
}

void Mesh::RecalculateNormals() {
  _normals.assign(_vertices.size(), glm::vec3(0.0f));
  for (size_t i = 0; i + 2 < _indices.size(); i += 3) {
    uint32_t a = _indices[i], b = _indices[i + 1], c = _indices[i + 2];
    if (a >= _vertices.size() || b >= _vertices.size() || c >= _vertices.size()) continue;
    // Left-handed: clockwise triangles seen from the front.
    glm::vec3 fn = glm::cross(_vertices[b] - _vertices[a], _vertices[c] - _vertices[a]);
    _normals[a] += fn;
    _normals[b] += fn;
    _normals[c] += fn;
  }
  for (auto& nn : _normals) {
    float len = glm::length(nn);
    nn = len > 1e-8f ? nn / len : glm::vec3(0, 1, 0);
  }
  Touch();
}

glm::vec3 Mesh::boundsMin() const {
  if (_vertices.empty()) return glm::vec3(0.0f);
  glm::vec3 m = _vertices[0];
  for (auto& v : _vertices) m = glm::min(m, v);
  return m;
}

glm::vec3 Mesh::boundsMax() const {
  if (_vertices.empty()) return glm::vec3(0.0f);
  glm::vec3 m = _vertices[0];
  for (auto& v : _vertices) m = glm::max(m, v);
  return m;
}

}  // namespace runtime
