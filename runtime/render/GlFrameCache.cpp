/*
 * Decides when the still part of the world can be reused and holds the pictures that make it
 * possible. StillKey hashes the scene into one number that is compared between frames, SizeTargets
 * prepares three colour pictures around one depth buffer, and Copy puts a picture onto whatever
 * framebuffer is bound. The still world's depth must survive in that shared buffer from frame to
 * frame, since moving items are tested against it without a redraw. SizeTargets ends on the
 * window's framebuffer when it rebuilds, so it has to run before a target is bound.
 */
#include "runtime/render/GlFrameCache.h"

#include <limits>
#include <string>

#include "runtime/render/DrawList.h"
#include "runtime/render/GlShaders.h"
#include "runtime/render/Material.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/Screen.h"
#include "runtime/render/Texture.h"

namespace runtime {
namespace {

// FNV-1a over the bytes of what is added.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // Hashes the value as it lies in memory, so a pointer counts by its address and not by what it
  // points to.
  template <class T>
  void Add(const T& v) { Bytes(&v, sizeof v); }
  // The template would hash the string object instead of its characters. The length goes in first
  // so that "ab" then "c" differs from "a" then "bc".
  void Add(const std::string& v) {
    Add(v.size());
    Bytes(v.data(), v.size());
  }
};

void AddTexts(Digest& d, const Layer2D& layer) {
  for (const LayerItem& it : layer.items) {
    // Quads are left out because they belong to the moving part: a drifting particle must not
    // change the key.
    if (it.kind != LayerItem::Kind::Text || it.first >= layer.texts.size()) continue;
    const TextItem& t = layer.texts[it.first];
    d.Add(it.additive);
    d.Add(it.clip);
    d.Add(it.layer);
    d.Add(t.text);
    d.Add(t.font);
    d.Add(t.rasterSize);
    d.Add(t.unitsPerPixel);
    d.Add(t.model);
    d.Add(t.boxMin);
    d.Add(t.boxSize);
    d.Add(t.alignment);
    d.Add(t.wrap);
    d.Add(t.lineSpacing);
    d.Add(t.color);
  }
}

}  // namespace

void GlFrameCache::Create() {
  const QuadVertex copyCorners[4] = {{{-1, -1, 0}, {0, 0}, glm::vec4(1)},
                                     {{1, -1, 0}, {1, 0}, glm::vec4(1)},
                                     {{-1, 1, 0}, {0, 1}, glm::vec4(1)},
                                     {{1, 1, 0}, {1, 1}, glm::vec4(1)}};
  _c.QuadVertexArray(&_copyVao, &_copyVbo, 0);
  _c.gl.BufferData(GL_ARRAY_BUFFER, sizeof copyCorners, copyCorners, GL_STATIC_DRAW);
  _c.gl.BindVertexArray(0);
}

uint64_t GlFrameCache::StillKey(const DrawList& list) const {
  Digest d;
  d.Add(_c.window);
  d.Add(_c.origin);
  d.Add(Screen::width());
  d.Add(Screen::height());
  for (const CameraView& c : list.cameras) {
    d.Add(c.camera);
    d.Add(c.view);
    d.Add(c.projection);
    d.Add(c.position);
    d.Add(c.viewport);
    d.Add(c.clear);
    d.Add(c.background);
    d.Add(c.cullingMask);
  }
  d.Add(list.lightDirection);
  d.Add(list.lightColor);
  d.Add(list.ambient);
  d.Add(list.meshes.size());
  for (const MeshDraw& m : list.meshes) {
    d.Add(m.mesh);
    // The address alone would miss a mesh edited in place, so its version goes in too; a null mesh
    // counts as version 0.
    d.Add(m.mesh ? m.mesh->version() : 0);
    d.Add(m.material);
    d.Add(m.material ? m.material->shader() : ShaderKind::UI);
    d.Add(m.texture);
    d.Add(m.texture ? m.texture->version() : 0);
    d.Add(m.model);
    d.Add(m.color);
    d.Add(m.layer);
    d.Add(m.transparent);
  }
  AddTexts(d, list.world);
  return d.h;
}

bool GlFrameCache::SizeTargets() {
  const Gl& gl = _c.gl;
  // Failure is remembered as well: a size that could not be drawn into is not tried again until
  // the window changes.
  if (_size == _c.window) return _targetsOk;
  if (!_depth) {
    gl.GenRenderbuffers(1, &_depth);
    for (Target* t : {&_still, &_frames[0], &_frames[1]}) {
      gl.GenFramebuffers(1, &t->fbo);
      gl.GenTextures(1, &t->color);
    }
  }
  gl.BindRenderbuffer(GL_RENDERBUFFER, _depth);
  gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, _c.window.x, _c.window.y);
  bool complete = true;
  for (Target* t : {&_still, &_frames[0], &_frames[1]}) {
    gl.BindTexture(GL_TEXTURE_2D, t->color);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, _c.window.x, _c.window.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.BindFramebuffer(GL_FRAMEBUFFER, t->fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->color, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, _depth);
    complete = complete && gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  _size = _c.window;
  _targetsOk = complete;
  // The new storage holds nothing drawn yet, so the still picture must be made again whatever its
  // key.
  _stillValid = false;
  return complete;
}

std::optional<glm::vec4> GlFrameCache::MovingArea(const DrawList& list, const CameraView& cam) {
  for (size_t i = 0; i < list.canvasCount; ++i)
    if (list.canvases[i].camera == cam.camera && !list.canvases[i].content.items.empty()) return cam.viewport;
  const glm::mat4 vp = cam.projection * cam.view;
  glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  bool any = false;
  for (const LayerItem& it : list.world.items) {
    if (it.kind != LayerItem::Kind::Quads || !(cam.cullingMask & (1 << it.layer))) continue;
    for (uint32_t q = it.first; q < it.first + it.count && q < list.world.quads.size(); ++q)
      for (const glm::vec3& corner : list.world.quads[q].corner) {
        const glm::vec4 c = vp * glm::vec4(corner, 1.0f);
        // At or behind the camera's plane the division by w gives no usable position.
        if (c.w <= 1e-4f) return cam.viewport;
        // From -1..1 to view pixels: in a viewport of 800 x 600 at the origin, (0.5, -0.5) becomes
        // (0.75 * 800, 0.25 * 600) = (600, 150).
        const glm::vec2 p = glm::vec2(cam.viewport.x, cam.viewport.y) +
                            (glm::vec2(c) / c.w * 0.5f + 0.5f) * glm::vec2(cam.viewport.z, cam.viewport.w);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        any = true;
      }
  }
  if (!any) return std::nullopt;
  // A pixel of margin for the edges' rounding, then inside the viewport.
  lo = glm::max(glm::floor(lo) - 1.0f, glm::vec2(cam.viewport.x, cam.viewport.y));
  hi = glm::min(glm::ceil(hi) + 1.0f, glm::vec2(cam.viewport.x + cam.viewport.z, cam.viewport.y + cam.viewport.w));
  // Empty when everything measured lies outside the viewport. Otherwise x from 10.4 to 20.2 has
  // become 9 to 22, a width of 13.
  if (hi.x <= lo.x || hi.y <= lo.y) return std::nullopt;
  return glm::vec4(lo, hi - lo);
}

void GlFrameCache::Copy(GLuint texture, const glm::vec4* area, bool tested, const Tint& tint) {
  const Gl& gl = _c.gl;
  if (area) {
    gl.Enable(GL_SCISSOR_TEST);
    gl.Scissor(_c.origin.x + static_cast<GLint>(area->x), _c.origin.y + static_cast<GLint>(area->y),
               static_cast<GLsizei>(area->z), static_cast<GLsizei>(area->w));
  } else {
    gl.Disable(GL_SCISSOR_TEST);
  }
  if (tested) {
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.DepthMask(GL_FALSE);
  } else {
    // With the depth test off GL writes no depth either, so copying the still picture into a frame
    // target keeps the still world's depth for the moving items drawn next.
    gl.Disable(GL_DEPTH_TEST);
  }
  gl.Disable(GL_BLEND);
  gl.Viewport(0, 0, _c.window.x, _c.window.y);
  gl.UseProgram(_programs.copy.id);
  gl.Uniform1i(_programs.copy.tex, 0);
  gl.Uniform4f(_programs.copy.tint, tint.add.r, tint.add.g, tint.add.b, tint.mul);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.BindVertexArray(_copyVao);
  gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  gl.BindVertexArray(0);
}

}  // namespace runtime
