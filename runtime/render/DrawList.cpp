/*
 * Fills the frame's draw list, merging neighbouring quads that share their drawing state and
 * reusing canvas storage between frames.
 */
#include "runtime/render/DrawList.h"

namespace runtime {

void Layer2D::AddQuad(const Quad& q, const Texture* texture, ShaderKind shader, bool additive,
                      const glm::vec4& clip, int layer, float depth) {
  quads.push_back(q);
  if (!items.empty()) {
    LayerItem& last = items.back();
    // Only the last item may grow, since joining an earlier one would change the drawing order.
    // The merged run keeps the depth of its first quad.
    if (last.kind == LayerItem::Kind::Quads && last.texture == texture && last.shader == shader &&
        last.additive == additive && last.clip == clip && last.layer == layer &&
        last.first + last.count == quads.size() - 1) {
      ++last.count;
      return;
    }
  }
  LayerItem it;
  it.kind = LayerItem::Kind::Quads;
  it.texture = texture;
  it.shader = shader;
  it.additive = additive;
  it.first = static_cast<uint32_t>(quads.size() - 1);
  it.count = 1;
  it.clip = clip;
  it.layer = layer;
  it.depth = depth;
  items.push_back(it);
}

void Layer2D::AddText(TextItem text, const glm::vec4& clip, int layer, float depth) {
  texts.push_back(std::move(text));
  LayerItem it;
  it.kind = LayerItem::Kind::Text;
  it.first = static_cast<uint32_t>(texts.size() - 1);
  it.clip = clip;
  it.layer = layer;
  it.depth = depth;
  items.push_back(it);
}

void DrawList::Clear() {
  cameras.clear();
  meshes.clear();
  world.Clear();
  // The canvases are emptied but stay in the vector, so their buffers are reused.
  for (size_t i = 0; i < canvasCount && i < canvases.size(); ++i) canvases[i].content.Clear();
  canvasCount = 0;
}

CanvasLayer& DrawList::NewCanvas(const Camera* camera, int sortingOrder) {
  // Growing may move the canvases, so a reference returned earlier must not be used after another
  // call.
  if (canvasCount >= canvases.size()) canvases.emplace_back();
  CanvasLayer& c = canvases[canvasCount++];
  c.camera = camera;
  c.sortingOrder = sortingOrder;
  c.content.Clear();
  return c;
}

}  // namespace runtime
