#pragma once
// Mesh: triangles with normals and texture coordinates. Built-in shapes are shared: "Box" (1 x 1
// x 1, each face shows the whole texture), "Plane" (1 x 1 in x-z, facing up), "Quad" (1 x 1 in
// x-y, facing -z, towards a camera looking down +z) and "Cylinder" (diameter 1, height 1, along
// y). Game code may build its own (SetVertices / SetTriangles). Meshes made by the content tool
// are OBJ text files found by resource path ("Meshes/Car" -> Meshes/Car.obj).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "runtime/render/GpuSlot.h"

namespace runtime {

class Mesh {
public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  // A built-in shape by name (case-insensitive); none for an unknown name.
  static std::shared_ptr<Mesh> Builtin(std::string_view name);
  // The mesh at a resource path, loaded once and shared. Find is silent when it is missing (for
  // callers that log their own line); Load writes one error line per missing or broken path.
  static std::shared_ptr<Mesh> Find(std::string_view path);
  static std::shared_ptr<Mesh> Load(std::string_view path);
  // Reads OBJ text: "v", "vt", "vn" and "f" lines (corners "v", "v/t", "v//n" or "v/t/n", counted
  // from 1 or, when negative, back from the last); faces of more corners are fanned. Normals
  // missing from the file are computed. None (and the reason in *why) when it holds no triangle
  // or a corner names a vertex it does not have.
  static std::shared_ptr<Mesh> ParseObj(std::string_view text, std::string* why = nullptr);
  static void ClearCache();

  void SetVertices(std::vector<glm::vec3> v) { _vertices = std::move(v); Touch(); }
  void SetNormals(std::vector<glm::vec3> n) { _normals = std::move(n); Touch(); }
  void SetUVs(std::vector<glm::vec2> uv) { _uvs = std::move(uv); Touch(); }
  void SetTriangles(std::vector<uint32_t> indices) { _indices = std::move(indices); Touch(); }
  // Flat normals from the triangles (for generated meshes that do not set their own).
  void RecalculateNormals();

  const std::vector<glm::vec3>& vertices() const { return _vertices; }
  const std::vector<glm::vec3>& normals() const { return _normals; }
  const std::vector<glm::vec2>& uvs() const { return _uvs; }
  const std::vector<uint32_t>& triangles() const { return _indices; }
  // Local bounds (min, max) of the vertices.
  glm::vec3 boundsMin() const;
  glm::vec3 boundsMax() const;
  const std::string_view name() const { return _name; }
  // The resource path it was loaded from; empty for built-in and code-made meshes.
  const std::string& path() const { return _path; }

  uint64_t version() const { return _version; }
  GpuSlot gpu;

private:
  void Touch() { ++_version; }
  std::vector<glm::vec3> _vertices, _normals;
  std::vector<glm::vec2> _uvs;
  std::vector<uint32_t> _indices;
  uint64_t _version = 1;
  std::string_view _name = "generated";
  std::string _path;
};

}  // namespace runtime
