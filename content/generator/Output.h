#pragma once
// Output: the generated content folder. Every file goes through it, so a file whose bytes did not
// change keeps its time stamp, two writers of one path are caught, and files an older run wrote
// but this one did not are removed at the end (a deleted template does not linger).
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

namespace content {

class Node;
class Picture;
class MeshData;

// A material the game loads by path ("Materials/Cars/car_4" -> Materials/Cars/car_4.json).
struct MaterialSpec {
  std::string shader = "Lit";  // Lit, Unlit, UI or Grayscale
  std::string color = "#ffffff";
  std::string mainTexture;     // a texture path; checked like every resource a template names
};

class Output {
public:
  explicit Output(std::string root);

  const std::string& root() const { return _root; }

  // Writes `bytes` to `relativePath` (with its extension) unless the file already holds them.
  bool File(std::string_view relativePath, std::string_view bytes);
  // A template ("Prefab/Panels/SkinPanel" -> Prefab/Panels/SkinPanel.json), checked first.
  bool Template(std::string_view path, const Node& root);
  // A scene file ({"nodes": [...]}, "Scenes/Board" -> Scenes/Board.json); its references start
  // at a root node's name ("Board/start_line").
  bool Scene(std::string_view path, const std::vector<Node>& roots);
  // A texture (".png"); as a sprite it may carry unstretched borders (left, bottom, right, top,
  // in pixels) and its pixels per unit, written beside it as "<path>.sprite.json".
  bool Png(std::string_view path, const Picture& picture);
  bool Sprite(std::string_view path, const Picture& picture, glm::vec4 border = glm::vec4(0.0f),
              float pixelsPerUnit = 100.0f);

  // A mesh (".obj") the game loads by path (MeshRenderer "mesh": "Meshes/Car").
  bool Mesh(std::string_view path, const MeshData& mesh);

  bool Material(std::string_view path, const MaterialSpec& material);

  // Something went wrong; the run fails at the end, listing every problem.
  void Error(std::string message);
  const std::vector<std::string>& errors() const { return _errors; }

  // A resource path a template named; checked by CheckResources.
  void NeedResource(std::string path, std::string neededBy);
  // Every needed path must be written in this run or exist under one of `authoredRoots`
  // (case and extension ignored, as the game looks them up).
  void CheckResources(const std::vector<std::string>& authoredRoots);

  // Removes what the previous run listed in `manifest` and this run did not write, then lists
  // this run's files there.
  void FinishManifest(const std::string& manifest);

  size_t filesWritten() const { return _written.size(); }
  size_t filesChanged() const { return _changed; }

private:
  std::string _root;
  std::set<std::string> _written;  // relative paths as written
  std::set<std::string> _keys;     // lower case, without extension (how the game finds them)
  std::vector<std::pair<std::string, std::string>> _needed;
  std::vector<std::string> _errors;
  size_t _changed = 0;
};

// Encodes RGBA rows (top to bottom) as PNG bytes.
std::string EncodePng(int width, int height, const uint8_t* rgba);

}  // namespace content
