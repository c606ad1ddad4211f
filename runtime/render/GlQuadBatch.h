#pragma once
// The OpenGL device's quads (internal to the render module): labels, particles and UI gathered
// into batches that share a texture, a look and a clip, streamed through one buffer and drawn in
// order. The overlay canvases are gathered before anything is drawn: each of their quads takes
// its own depth, so that their opaque parts can hide what is under them, and the dimmers among
// them can be folded into the colour of what they cover.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "runtime/render/GlContext.h"

namespace runtime {

struct CameraView;
struct CanvasLayer;
struct DrawList;
struct Layer2D;
struct LayerItem;
struct Quad;
struct TextItem;
class GlResources;
class GlTextAtlas;
struct GlPrograms;
class Texture;

// The overlay's items take window depths below this; the world's cameras draw above it.
constexpr float kOverlayDepth = 0.001f;

// What the dimmers drawn after a batch do to its colour: c * mul + add. A dimmer (a see-through
// plain quad over the whole screen) turns what is under it into c * (1 - a) + colour * a, and
// blending over is linear in both colours, so drawing a batch with the tint of the dimmers over
// it gives the picture they would.
struct Tint {
  float mul = 1.0f;
  glm::vec3 add{0.0f};
  void Under(const glm::vec4& dimmer) {
    mul *= 1.0f - dimmer.a;
    add = add * (1.0f - dimmer.a) + glm::vec3(dimmer) * dimmer.a;
  }
};

class GlQuadBatcher {
public:
  GlQuadBatcher(const GlContext& context, const GlPrograms& programs, GlResources& resources, GlTextAtlas& atlas)
      : _c(context), _programs(programs), _resources(resources), _atlas(atlas) {}

  // Makes the buffers; the context's functions must be loaded.
  void Create();

  // Which items of a layer a pass draws.
  enum class LayerFilter { All, Texts, Quads };
  // A layer's items drawn now, in order; with a camera, only those it sees, back to front.
  void DrawLayer(const Layer2D& layer, const glm::mat4& viewProj, const glm::vec4& viewport, const CameraView* cam,
                 LayerFilter filter = LayerFilter::All);

  // The overlay canvases (over everything, in screen pixels), gathered before anything is drawn.
  // Each quad gets its own depth, nearer the later it is drawn, all nearer than the world. Its
  // opaque quads are drawn into the depth buffer first, so that whatever they hide (the street
  // under a panel, the dimmer and HUD under its card) fails the depth test instead of being
  // shaded; then the overlay is drawn in order, its opaque quads without blending. The picture is
  // the same: a hidden pixel is one an opaque quad paints over.
  void GatherOverlay(const DrawList& list);
  // True when the overlay's opaque quads cover enough of the screen to be worth a depth pass.
  bool overlayOccludes() const { return _overlayOccludes; }
  // The tint of all the overlay's dimmers: what they do to the world under them.
  const Tint& worldTint() const { return _worldTint; }
  // The overlay's opaque quads into the depth buffer only (colour writes are the caller's).
  void DrawOverlayDepth(const glm::mat4& ortho, const glm::vec4& full);
  // The overlay over the world on the window, in order. `tested`: the overlay's opaque quads are
  // in the window's depth buffer, and whatever they hide of the overlay itself (the dimmer and HUD
  // under a card) fails the depth test instead of being shaded. `folded`: the dimmers are not
  // drawn, and each batch takes the tint of those over it (the world under them was copied with
  // worldTint()).
  void DrawOverlay(const glm::vec4& full, const glm::mat4& ortho, bool tested, bool folded = false);

private:
  struct Batch {
    GLuint texture;
    int mode;
    bool additive;
    bool opaque;  // every pixel it covers ends fully covered (drawn without blending)
    glm::vec4 clip;
    uint32_t first, count;  // quads
    bool dimmer = false;     // one dimmer quad (see Tint), of this colour
    glm::vec4 dimmerColor{0.0f};
    Tint tint;               // of the dimmers drawn after it
  };
  // Where a texture is not fully opaque, counted over rectangles: a summed table of its
  // see-through texels, made the first time an overlay quad asks.
  struct SeeThrough {
    uint64_t version = 0;
    int w = 0, h = 0;
    std::vector<uint32_t> sum;  // (w + 1) x (h + 1)
  };
  // Each overlay quad's own depth, nearer the later it is drawn (see GatherOverlay).
  struct OverlayDepth {
    double step = 0;
    size_t left = 0;  // quads still to come, this one included
    float Next() {
      const double k = static_cast<double>(left);
      if (left > 0) --left;
      return static_cast<float>(1000.0 * (1.0 - 2.0 * step * k));
    }
  };
  enum class Pass { All, OpaqueDepthOnly };

  void AppendText(const TextItem& t);
  const SeeThrough& SeeThroughOf(const Texture* t);
  bool QuadOpaque(const Quad& q, const Texture* t);
  void PushBatch(GLuint tex, int mode, bool additive, bool opaque, const glm::vec4& clip, uint32_t first, uint32_t count,
                 const glm::vec4* dimmer = nullptr);
  static bool IsDimmer(const Quad& q, const Texture* t, const LayerItem& it);
  void AddItem(const Layer2D& layer, const LayerItem& it, OverlayDepth* depth = nullptr);
  void Upload(GLuint vao, GLuint vbo, size_t& capacity);
  void DrawBatches(const std::vector<Batch>& list, GLuint vao, const glm::mat4& viewProj, const glm::vec4& viewport,
                   Pass pass, bool folded = false);
  void FlushQuads(const glm::mat4& viewProj, const glm::vec4& viewport);

  const GlContext& _c;
  const GlPrograms& _programs;
  GlResources& _resources;
  GlTextAtlas& _atlas;
  GLuint _quadVao = 0, _quadVbo = 0, _quadIbo = 0;
  size_t _quadCapacity = 0, _quadIndexCapacity = 0;
  GLuint _overlayVao = 0, _overlayVbo = 0;
  size_t _overlayCapacity = 0;
  std::vector<Batch> _overlayBatches;
  bool _overlayOccludes = false;
  Tint _worldTint;
  std::unordered_map<const Texture*, SeeThrough> _seeThrough;
  // Per-frame scratch, kept between frames so an idle frame allocates nothing.
  std::vector<QuadVertex> _verts;
  std::vector<Batch> _batches;
  std::vector<const CanvasLayer*> _overlays;
  std::vector<uint32_t> _order;
  std::vector<float> _depth;
};

}  // namespace runtime
