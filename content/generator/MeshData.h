#pragma once
// Meshes built by the content tool and written as Wavefront OBJ text, which the game loads by
// path (MeshRenderer "mesh": "Meshes/Car"). Coordinates are the game's own (x right, y up,
// z forward, left-handed); texture coordinates start at the picture's bottom-left.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace content {

class MeshData {
public:
  std::vector<glm::vec3> vertices, normals;
  std::vector<glm::vec2> uvs;
  std::vector<uint32_t> triangles;

  // A triangle facing `normal` (its winding is chosen to match), every corner at one uv.
  void AddTriangle(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 normal, glm::vec2 uv);
  // A flat quad (corners in order around it) facing `normal`.
  void AddQuad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 normal, glm::vec2 uv);
  // An axis-aligned box of `size` around `centre`, all faces at one uv (a colour of a palette).
  void AddBox(glm::vec3 centre, glm::vec3 size, glm::vec2 uv);
  // A box whose top is narrowed by `taper` (0..1 of its width and depth): a car's cabin.
  void AddTaperedBox(glm::vec3 centre, glm::vec3 size, float taper, glm::vec2 uv);
  // A prism of `sides` along the x axis (a wheel): radius, width, side faces at `uv`, caps at `capUv`.
  void AddWheel(glm::vec3 centre, float radius, float width, int sides, glm::vec2 uv, glm::vec2 capUv);

  glm::vec3 boundsMin() const;
  glm::vec3 boundsMax() const;

  std::string ToObj(const std::string& comment = {}) const;
};

// The uv at the centre of cell (column, row) of a square palette of `cells` x `cells` colours
// (row 0 at the top of the picture).
glm::vec2 PaletteUv(int column, int row, int cells);

}  // namespace content
