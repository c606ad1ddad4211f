#pragma once
// One frame's drawing, as the render system hands it to a drawing back end: the cameras, the
// meshes, and layers of quads and texts (labels and particles in the world, and the UI). Game
// rules never see it: components hold the state, the list is built from them at draw time.
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "runtime/render/Material.h"
#include "runtime/render/TextTypes.h"

namespace runtime {

class Mesh;
class Texture;
class Camera;

struct CameraView {
  const Camera* camera = nullptr;
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 position{0.0f};
  glm::vec4 viewport{0.0f};  // pixels: x, y, width, height
  int clear = 0;             // CameraClear
  glm::vec4 background{0.0f};
  int32_t cullingMask = -1;
};

struct MeshDraw {
  const Mesh* mesh = nullptr;
  const Material* material = nullptr;
  const Texture* texture = nullptr;  // the material's main texture (or the placeholder)
  glm::mat4 model{1.0f};
  glm::vec4 color{1.0f};
  int layer = 0;
  bool transparent = false;
};

// Corners bottom-left, bottom-right, top-right, top-left.
struct Quad {
  glm::vec3 corner[4];
  glm::vec2 uv[4];
  glm::vec4 color{1.0f};
};

// A run of quads or one text block, drawn in order within its layer.
struct LayerItem {
  enum class Kind : uint8_t { Quads, Text } kind = Kind::Quads;
  const Texture* texture = nullptr;  // none: white
  ShaderKind shader = ShaderKind::UI;
  bool additive = false;
  uint32_t first = 0;  // first quad, or the index of the text
  uint32_t count = 0;  // quads
  glm::vec4 clip{0, 0, -1, -1};  // scissor in screen pixels; negative size: none
  float depth = 0;     // distance from the camera, for sorting world items back to front
  int layer = 0;       // for camera culling masks
};

struct Layer2D {
  std::vector<Quad> quads;
  std::vector<TextItem> texts;
  std::vector<LayerItem> items;
  void Clear() {
    quads.clear();
    texts.clear();
    items.clear();
  }
  // Appends one quad as its own item, or onto the last item when it matches.
  void AddQuad(const Quad& q, const Texture* texture, ShaderKind shader, bool additive,
               const glm::vec4& clip, int layer = 0, float depth = 0);
  void AddText(TextItem text, const glm::vec4& clip, int layer = 0, float depth = 0);
};

// A canvas's drawing: over everything in screen pixels, or through one camera (world units).
struct CanvasLayer {
  const Camera* camera = nullptr;  // none: overlay in screen pixels
  int sortingOrder = 0;
  Layer2D content;
};

struct DrawList {
  std::vector<CameraView> cameras;
  std::vector<MeshDraw> meshes;
  Layer2D world;  // labels and particles, each camera sorts them back to front
  std::vector<CanvasLayer> canvases;
  size_t canvasCount = 0;  // canvases in use this frame (the vector keeps its storage)
  glm::vec3 lightDirection{0.3f, -0.8f, 0.5f};
  glm::vec4 lightColor{1.0f};
  glm::vec4 ambient{0.4f, 0.4f, 0.45f, 1.0f};

  void Clear();
  // A canvas layer to fill this frame (reused storage).
  CanvasLayer& NewCanvas(const Camera* camera, int sortingOrder);
};

}  // namespace runtime
