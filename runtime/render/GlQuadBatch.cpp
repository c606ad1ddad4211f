/*
 * Turns labels and quads into one stream of vertices, four to a quad, and draws them in batches
 * that share their state. DrawLayer gathers a layer and draws it at once. The overlay is gathered
 * once a frame by GatherOverlay into a buffer of its own, from which DrawOverlayDepth and
 * DrawOverlay then draw; the occlusion flag and the world's tint come from that step too, so it
 * has to run before they are read. Both paths fill the same vertex and batch lists and must leave
 * them empty for the next user.
 */
#include "runtime/render/GlQuadBatch.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "runtime/render/DrawList.h"
#include "runtime/render/GlResources.h"
#include "runtime/render/GlShaders.h"
#include "runtime/render/GlTextAtlas.h"
#include "runtime/render/Screen.h"
#include "runtime/render/Texture.h"

namespace runtime {
namespace {

// The share of the screen the overlay's opaque quads must cover before they hide what is under them.
constexpr double kOccluderShare = 1.0 / 16.0;

}  // namespace

void GlQuadBatcher::Create() {
  // Made first because both vertex arrays are set up with this one index buffer.
  _c.gl.GenBuffers(1, &_quadIbo);
  _c.QuadVertexArray(&_quadVao, &_quadVbo, _quadIbo);
  _c.QuadVertexArray(&_overlayVao, &_overlayVbo, _quadIbo);
  _c.gl.BindVertexArray(0);
}

void GlQuadBatcher::AppendText(const TextItem& t) {
  glm::vec2 px;
  const AtlasEntry* e = _atlas.Entry(t, &px);
  // Nothing is appended without an atlas entry; AddItem then passes PushBatch a count of 0, which
  // adds no batch.
  if (!e) return;
  glm::vec2 size = px * t.unitsPerPixel;
  glm::vec2 af = TextAnchorFactors(t.alignment);
  // The factor shares out the room left in the box: text 40 wide in a box 100 wide with a factor
  // of 0.5 starts 30 in.
  glm::vec2 p0 = t.boxMin + (t.boxSize - size) * af;
  glm::vec2 p1 = p0 + size;
  float inv = 1.0f / GlTextAtlas::kSize;
  float u0 = e->x * inv, u1 = (e->x + e->w) * inv;
  // The atlas counts rows from the top while v is taken from the bottom, so y = 0 gives v = 1.
  float vTop = 1.0f - e->y * inv, vBottom = 1.0f - (e->y + e->h) * inv;
  auto P = [&](float x, float y) { return glm::vec3(t.model * glm::vec4(x, y, 0, 1)); };
  // The corners go round the quad from the bottom left; the index pattern in Upload relies on
  // going round in order.
  _verts.push_back({P(p0.x, p0.y), {u0, vBottom}, t.color});
  _verts.push_back({P(p1.x, p0.y), {u1, vBottom}, t.color});
  _verts.push_back({P(p1.x, p1.y), {u1, vTop}, t.color});
  _verts.push_back({P(p0.x, p1.y), {u0, vTop}, t.color});
}

// Builds a table in which cell (x, y) counts the texels that are not fully opaque above row y and
// left of column x. QuadOpaque can then ask about a rectangle of any size with four reads. The
// table is kept per texture and rebuilt when the version or width differs.
const GlQuadBatcher::SeeThrough& GlQuadBatcher::SeeThroughOf(const Texture* t) {
  SeeThrough& st = _seeThrough[t];
  if (st.version == t->version() && st.w == t->width()) return st;
  st.version = t->version();
  st.w = t->width();
  st.h = t->height();
  // One extra row and column of zeros, so a rectangle touching the picture's edge needs no special
  // case.
  st.sum.assign(static_cast<size_t>(st.w + 1) * (st.h + 1), 0);
  const auto& px = t->pixels();
  for (int y = 0; y < st.h; ++y) {
    uint32_t row = 0;
    for (int x = 0; x < st.w; ++x) {
      row += px[(static_cast<size_t>(y) * st.w + x) * 4 + 3] != 255 ? 1 : 0;
      // The cell above already covers the earlier rows; the running count adds this row up to x.
      st.sum[static_cast<size_t>(y + 1) * (st.w + 1) + x + 1] = st.sum[static_cast<size_t>(y) * (st.w + 1) + x + 1] + row;
    }
  }
  return st;
}

// True when the quad draws fully opaque pixels everywhere it covers: opaque colour, and every
// texel its sampling can reach (filtering, and the smaller pictures of a shrunk texture) opaque.
bool GlQuadBatcher::QuadOpaque(const Quad& q, const Texture* t) {
  if (q.color.a < 1.0f) return false;
  if (!t) t = Texture::White().get();
  // A picture with no size or too few pixels counts as see-through, which also keeps SeeThroughOf
  // from reading past its end.
  if (t->width() <= 0 || t->height() <= 0 || t->pixels().size() < static_cast<size_t>(t->width()) * t->height() * 4)
    return false;
  glm::vec2 uvMin = q.uv[0], uvMax = q.uv[0];
  for (int c = 1; c < 4; ++c) {
    uvMin = glm::min(uvMin, q.uv[c]);
    uvMax = glm::max(uvMax, q.uv[c]);
  }
  const glm::vec2 size(static_cast<float>(t->width()), static_cast<float>(t->height()));
  int margin = 1;
  if (t->mipmaps && !t->IsPlaceholder()) {
    // Texels per screen pixel along each edge; a shrunk texture reads coarser levels, each texel
    // of level L spanning 2^L texels of the picture.
    const float du = glm::length(glm::vec2(q.corner[1] - q.corner[0])), dv = glm::length(glm::vec2(q.corner[3] - q.corner[0]));
    // Corner 0 to 1 is taken as the u edge and 0 to 3 as the v edge. The lower bound on the length
    // avoids dividing by zero for a collapsed quad.
    const float su = std::abs(q.uv[1].x - q.uv[0].x) * size.x / std::max(du, 1e-3f);
    const float sv = std::abs(q.uv[3].y - q.uv[0].y) * size.y / std::max(dv, 1e-3f);
    const float lod = std::log2(std::max(std::max(su, sv), 1e-6f));
    // A 512 texel picture drawn 100 pixels wide has 5.12 texels per pixel, a level of about 2.36,
    // and so a margin of 1 << 4 = 16 texels. The cap at 30 keeps the shift inside an int.
    if (lod > 0.0f) margin = 1 << std::min(30, static_cast<int>(std::floor(lod)) + 2);
  }
  int x0, x1, y0, y1;
  // Wrapped coordinates can reach any texel, so the whole picture has to be opaque.
  if (t->wrap == TextureWrap::Repeat && (uvMin.x < 0 || uvMin.y < 0 || uvMax.x > 1 || uvMax.y > 1)) {
    x0 = y0 = 0;
    x1 = t->width();
    y1 = t->height();
  } else {
    // Rows of the picture run top to bottom: v = 1 is row 0.
    x0 = static_cast<int>(std::floor(uvMin.x * size.x)) - margin;
    x1 = static_cast<int>(std::ceil(uvMax.x * size.x)) + margin;
    // The v axis is flipped here: v from 0.75 to 1 in a picture 64 high gives rows 0 to 16, or 0
    // to 17 with a margin of 1 after clamping.
    y0 = static_cast<int>(std::floor((1.0f - uvMax.y) * size.y)) - margin;
    y1 = static_cast<int>(std::ceil((1.0f - uvMin.y) * size.y)) + margin;
    x0 = std::clamp(x0, 0, t->width());
    x1 = std::clamp(x1, 0, t->width());
    y0 = std::clamp(y0, 0, t->height());
    y1 = std::clamp(y1, 0, t->height());
  }
  if (x1 <= x0 || y1 <= y0) return false;
  const SeeThrough& st = SeeThroughOf(t);
  auto at = [&](int x, int y) { return st.sum[static_cast<size_t>(y) * (st.w + 1) + x]; };
  // Inclusion and exclusion over the table. If only texel (1, 0) of a 2 x 2 picture is
  // see-through, the left column gives 0 and is opaque, while the top right texel gives 1 - 0 - 0
  // + 0 = 1.
  return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0) == 0;
}

void GlQuadBatcher::PushBatch(GLuint tex, int mode, bool additive, bool opaque, const glm::vec4& clip, uint32_t first,
                              uint32_t count, const glm::vec4* dimmer) {
  if (count == 0) return;
  // Only the last batch may grow, since joining an earlier one would change the drawing order. A
  // dimmer stays alone in its batch so that it can be skipped and its tint applied to what lies
  // before it.
  if (!_batches.empty() && !dimmer) {
    Batch& b = _batches.back();
    if (b.texture == tex && b.mode == mode && b.additive == additive && b.opaque == opaque && b.clip == clip &&
        !b.dimmer && b.first + b.count == first) {
      b.count += count;
      return;
    }
  }
  Batch b{tex, mode, additive, opaque, clip, first, count, false, glm::vec4(0.0f), Tint{}};
  if (dimmer) {
    b.dimmer = true;
    b.dimmerColor = *dimmer;
  }
  _batches.push_back(b);
}

// A plain see-through quad over the whole screen, blended over what is under it.
bool GlQuadBatcher::IsDimmer(const Quad& q, const Texture* t, const LayerItem& it) {
  if (it.additive || it.shader != ShaderKind::UI || (t && t != Texture::White().get())) return false;
  if (q.color.a >= 1.0f || q.color.a <= 0.0f) return false;
  // A negative clip width means no clip; a clip that leaves out part of the screen rules the quad
  // out.
  if (it.clip.z >= 0 && (it.clip.x > 0 || it.clip.y > 0 || it.clip.x + it.clip.z < static_cast<float>(Screen::width()) ||
                         it.clip.y + it.clip.w < static_cast<float>(Screen::height())))
    return false;
  glm::vec2 lo(q.corner[0]), hi(q.corner[0]);
  for (const glm::vec3& c : q.corner) {
    lo = glm::min(lo, glm::vec2(c));
    hi = glm::max(hi, glm::vec2(c));
  }
  // Axis-aligned (each corner on the box) and covering the screen.
  for (const glm::vec3& c : q.corner)
    if ((c.x != lo.x && c.x != hi.x) || (c.y != lo.y && c.y != hi.y)) return false;
  return lo.x <= 0 && lo.y <= 0 && hi.x >= static_cast<float>(Screen::width()) &&
         hi.y >= static_cast<float>(Screen::height());
}

// Appends an item's quads. With `depth`, each quad takes the next overlay depth and the quads
// that cover what is under them are marked opaque.
void GlQuadBatcher::AddItem(const Layer2D& layer, const LayerItem& it, OverlayDepth* depth) {
  const uint32_t first = static_cast<uint32_t>(_verts.size() / 4);
  if (it.kind == LayerItem::Kind::Text) {
    AppendText(layer.texts[it.first]);
    if (depth) {
      // Taken even if the label added no vertices, because GatherOverlay counted one depth for
      // each text.
      const float z = depth->Next();
      for (size_t v = first * 4; v < _verts.size(); ++v) _verts[v].pos.z = z;
    }
    PushBatch(_atlas.texture(), 2, it.additive, false, it.clip, first, static_cast<uint32_t>(_verts.size() / 4) - first);
    return;
  }
  const GLuint tex = _resources.TextureOf(it.texture);
  const int mode = it.shader == ShaderKind::Grayscale ? 1 : 0;
  for (uint32_t q = it.first; q < it.first + it.count && q < layer.quads.size(); ++q) {
    const Quad& quad = layer.quads[q];
    const auto index = static_cast<uint32_t>(_verts.size() / 4);
    for (int c = 0; c < 4; ++c) _verts.push_back({quad.corner[c], quad.uv[c], quad.color});
    bool opaque = false, dimmer = false;
    if (depth) {
      const float z = depth->Next();
      // The quad's own z is replaced: in the overlay, depth follows the drawing order, with later
      // quads nearer.
      for (size_t v = index * 4; v < _verts.size(); ++v) _verts[v].pos.z = z;
      opaque = !it.additive && QuadOpaque(quad, it.texture);
      dimmer = IsDimmer(quad, it.texture, it);
    }
    // Without `depth` both flags stay false, so world and camera canvas quads are blended and are
    // not folded.
    PushBatch(tex, mode, it.additive, opaque, it.clip, index, 1, dimmer ? &quad.color : nullptr);
  }
}

// The vertices gathered so far into `vbo` (new storage each time: the renderer may still read
// the last), with enough quad indices.
void GlQuadBatcher::Upload(GLuint vao, GLuint vbo, size_t& capacity) {
  const Gl& gl = _c.gl;
  const size_t quads = _verts.size() / 4;
  gl.BindVertexArray(vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
  const size_t bytes = _verts.size() * sizeof(QuadVertex);
  if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), _verts.data());
  // The indices are the same for every upload, so they are rewritten only to grow. Quad 2 gets 8,
  // 9, 10, 8, 10, 11. The buffer keeps its name, so the other vertex array sees the larger storage
  // as well.
  if (quads * 6 > _quadIndexCapacity) {
    _quadIndexCapacity = std::max(quads * 6, _quadIndexCapacity * 2);
    std::vector<uint32_t> idx(_quadIndexCapacity);
    for (size_t q = 0; q < _quadIndexCapacity / 6; ++q) {
      auto b = static_cast<uint32_t>(q * 4);
      uint32_t* p = &idx[q * 6];
      p[0] = b; p[1] = b + 1; p[2] = b + 2; p[3] = b; p[4] = b + 2; p[5] = b + 3;
    }
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadIbo);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
  }
  gl.BindVertexArray(0);
}

// `folded`: the dimmers are not drawn, and each batch takes the tint of those over it.
void GlQuadBatcher::DrawBatches(const std::vector<Batch>& list, GLuint vao, const glm::mat4& viewProj,
                                const glm::vec4& viewport, Pass pass, bool folded) {
  const Gl& gl = _c.gl;
  gl.BindVertexArray(vao);
  for (const QuadProgram& q : _programs.quad) {
    gl.UseProgram(q.id);
    gl.UniformMatrix4fv(q.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    gl.Uniform1i(q.tex, 0);
    // Uniforms stay with their program, so a tint left by an earlier folded draw is reset to one
    // that changes nothing.
    gl.Uniform4f(q.tint, 0.0f, 0.0f, 0.0f, 1.0f);
  }
  int mode = -1;  // no program chosen yet: the loop above left the last one bound
  int blend = -1;  // 0 off, 1 over, 2 additive
  gl.ActiveTexture(GL_TEXTURE0);
  for (const Batch& b : list) {
    if (pass == Pass::OpaqueDepthOnly && !b.opaque) continue;
    if (folded && b.dimmer) continue;
    gl.BindTexture(GL_TEXTURE_2D, b.texture);
    if (b.mode != mode) {
      mode = b.mode;
      gl.UseProgram(_programs.quad[mode].id);
    }
    if (folded) gl.Uniform4f(_programs.quad[mode].tint, b.tint.add.r, b.tint.add.g, b.tint.add.b, b.tint.mul);
    const int want = pass == Pass::OpaqueDepthOnly || b.opaque ? 0 : b.additive ? 2 : 1;
    if (want != blend) {
      if (want == 0) gl.Disable(GL_BLEND);
      else gl.Enable(GL_BLEND);
      if (want == 1) gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      if (want == 2) gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
      blend = want;
    }
    glm::vec4 c = b.clip.z >= 0 ? b.clip : viewport;
    // glScissor rejects negative sizes, so an inverted clip becomes an empty one.
    gl.Scissor(_c.origin.x + static_cast<GLint>(c.x), _c.origin.y + static_cast<GLint>(c.y),
               static_cast<GLsizei>(std::max(0.0f, c.z)), static_cast<GLsizei>(std::max(0.0f, c.w)));
    // The offset is in bytes, six indices of four bytes to a quad: a batch starting at quad 10
    // begins at 240.
    gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count * 6), GL_UNSIGNED_INT,
                    reinterpret_cast<void*>(static_cast<uintptr_t>(b.first) * 6 * 4));
  }
  // The last batch may have left blending off or a narrow scissor, which would cut short the next
  // draw or clear.
  gl.Enable(GL_BLEND);
  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  gl.Scissor(_c.origin.x + static_cast<GLint>(viewport.x), _c.origin.y + static_cast<GLint>(viewport.y),
             static_cast<GLsizei>(viewport.z), static_cast<GLsizei>(viewport.w));
  gl.BindVertexArray(0);
}

void GlQuadBatcher::FlushQuads(const glm::mat4& viewProj, const glm::vec4& viewport) {
  if (!_verts.empty()) {
    Upload(_quadVao, _quadVbo, _quadCapacity);
    DrawBatches(_batches, _quadVao, viewProj, viewport, Pass::All);
  }
  _verts.clear();
  _batches.clear();
}

// With a camera, items are culled by its mask and sorted by distance; without one they keep the
// layer's order.
void GlQuadBatcher::DrawLayer(const Layer2D& layer, const glm::mat4& viewProj, const glm::vec4& viewport,
                              const CameraView* cam, LayerFilter filter) {
  if (layer.items.empty()) return;
  _order.clear();
  for (uint32_t i = 0; i < layer.items.size(); ++i) {
    const bool text = layer.items[i].kind == LayerItem::Kind::Text;
    if (filter == LayerFilter::Texts && !text) continue;
    if (filter == LayerFilter::Quads && text) continue;
    if (!cam || (cam->cullingMask & (1 << layer.items[i].layer))) _order.push_back(i);
  }
  if (cam) {
    // World items: back to front from this camera.
    _depth.assign(layer.items.size(), 0.0f);
    for (uint32_t i : _order) {
      const LayerItem& it = layer.items[i];
      // An item is sorted as a whole, by the label's origin or its first quad's first corner; the
      // quads inside it keep their order.
      glm::vec3 p = it.kind == LayerItem::Kind::Text ? glm::vec3(layer.texts[it.first].model[3])
                                                    : layer.quads[it.first].corner[0];
      _depth[i] = glm::length(p - cam->position);
    }
    std::stable_sort(_order.begin(), _order.end(), [&](uint32_t a, uint32_t b) { return _depth[a] > _depth[b]; });
  }
  for (uint32_t i : _order) AddItem(layer, layer.items[i]);
  FlushQuads(viewProj, viewport);
}

void GlQuadBatcher::GatherOverlay(const DrawList& list) {
  _overlays.clear();
  for (size_t i = 0; i < list.canvasCount; ++i)
    if (!list.canvases[i].camera) _overlays.push_back(&list.canvases[i]);
  std::stable_sort(_overlays.begin(), _overlays.end(), [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
  // Quad k of N takes the window depth (N - k) * step, below kOverlayDepth, mapped back through
  // the overlay's projection (z = 1000 * (1 - 2 * depth) for depths -1000..1000).
  size_t quads = 0;
  for (const CanvasLayer* c : _overlays)
    for (const LayerItem& it : c->content.items) quads += it.kind == LayerItem::Kind::Text ? 1 : it.count;
  // Dividing by one more than the count keeps even N steps below kOverlayDepth, and leaves a valid
  // divisor when the overlay is empty.
  OverlayDepth depth{kOverlayDepth / static_cast<double>(quads + 1), quads};
  _verts.clear();
  _batches.clear();
  for (const CanvasLayer* c : _overlays)
    for (const LayerItem& it : c->content.items) AddItem(c->content, it, &depth);
  // Worth a depth pass and a depth test on every overlay pixel only when the opaque parts
  // cover a good share of the screen (a card, a full-screen panel); small ones just skip blending.
  double opaqueArea = 0;
  for (const Batch& b : _batches)
    if (b.opaque)
      for (uint32_t q = b.first; q < b.first + b.count; ++q) {
        const QuadVertex* v = &_verts[static_cast<size_t>(q) * 4];
        // The cross product of two edges is the quad's area in screen pixels, also when it is
        // rotated.
        const glm::vec2 e1(v[1].pos - v[0].pos), e2(v[3].pos - v[0].pos);
        opaqueArea += std::abs(e1.x * e2.y - e1.y * e2.x);
      }
  // At 1600 x 900 the threshold is 90000 pixels, which an opaque card of 300 x 300 just reaches.
  _overlayOccludes = opaqueArea >= kOccluderShare * static_cast<double>(Screen::width()) * Screen::height();
  // Each batch's tint from the dimmers after it; the world's from all of them.
  Tint over;
  // Walks from the top down. With a label, a dimmer and a card in that order, the card gets the
  // neutral tint, the label gets the dimmer's, and so does the world.
  for (size_t i = _batches.size(); i-- > 0;) {
    Batch& b = _batches[i];
    b.tint = over;
    if (b.additive) b.tint.add = glm::vec3(0.0f);  // added light is only darkened
    if (b.dimmer) over.Under(b.dimmerColor);
  }
  _worldTint = over;
  // The batches must last until the overlay is drawn, while world layers reuse _batches in
  // between.
  _overlayBatches.swap(_batches);
  _batches.clear();
  if (!_verts.empty()) Upload(_overlayVao, _overlayVbo, _overlayCapacity);
  _verts.clear();
}

// `tested` expects DrawOverlayDepth to have filled the bound framebuffer's depth already. `folded`
// expects the world beneath to have been copied with worldTint, as the dimmers themselves are then
// skipped.
void GlQuadBatcher::DrawOverlay(const glm::vec4& full, const glm::mat4& ortho, bool tested, bool folded) {
  const Gl& gl = _c.gl;
  gl.DepthRange(0.0f, 1.0f);
  gl.Enable(GL_SCISSOR_TEST);
  _c.Viewport(full);
  gl.Scissor(_c.origin.x, _c.origin.y, Screen::width(), Screen::height());
  gl.Disable(GL_CULL_FACE);
  gl.DepthMask(GL_FALSE);
  if (tested) {
    gl.Enable(GL_DEPTH_TEST);
    // Opaque quads meet their own depth from the earlier pass, so equal has to pass.
    gl.DepthFunc(GL_LEQUAL);
  } else {
    gl.Disable(GL_DEPTH_TEST);
  }
  gl.Enable(GL_BLEND);
  if (!_overlayBatches.empty()) DrawBatches(_overlayBatches, _overlayVao, ortho, full, Pass::All, folded);
  gl.Disable(GL_DEPTH_TEST);
  // Clearing depth obeys the mask, so it is switched on again for later clears.
  gl.DepthMask(GL_TRUE);
}

// The caller sets the depth function, depth mask and colour mask; only the choice of opaque
// batches is made here.
void GlQuadBatcher::DrawOverlayDepth(const glm::mat4& ortho, const glm::vec4& full) {
  DrawBatches(_overlayBatches, _overlayVao, ortho, full, Pass::OpaqueDepthOnly);
}

}  // namespace runtime
