#include "runtime/render/GlDevice.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "runtime/render/DrawList.h"
#include "runtime/render/GlContext.h"
#include "runtime/render/GlFrameCache.h"
#include "runtime/render/GlQuadBatch.h"
#include "runtime/render/GlResources.h"
#include "runtime/render/GlShaders.h"
#include "runtime/render/GlTextAtlas.h"
#include "runtime/render/Material.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/Screen.h"
#include "runtime/render/Texture.h"

namespace runtime {
namespace {

struct Instance {
  glm::mat4 model;
  glm::vec4 color;
};

}  // namespace

// The device's parts: the programs, the copies of textures and meshes, the text atlas, the quads
// and the picture of a still world. It draws the meshes itself, and the frame in order.
class GlDeviceImpl {
public:
  GlContext c;
  const Gl& gl = c.gl;
  GlPrograms programs;
  GlResources resources{c};
  GlTextAtlas atlas{c};
  GlQuadBatcher quads{c, programs, resources, atlas};
  GlFrameCache frames{c, programs};
  void (*present)(void*) = nullptr;
  // A software renderer draws on the game's own cores, queued behind the game: left to run ahead,
  // the game queues frames until one swap waits for all of them (hitches of 100-200 ms every few
  // tenths of a second). Each frame is handed to the renderer's threads when the game is done
  // with it, and the one before it is waited for just before that, so they draw one frame while
  // the game plays and lays out the next and no more than that queues up. Its swap comes when
  // the next frame begins drawing: on X11 a swap waits until the frame is drawn, which would
  // leave the game idle meanwhile.
  bool finishEachFrame = false;
  GLsync lastFrame = nullptr;
  bool swapPending = false;
  void* presentContext = nullptr;
  // The meshes' instances, streamed each frame.
  GLuint instanceVbo = 0;
  size_t instanceCapacity = 0;
  // Per-frame scratch, kept between frames so an idle frame allocates nothing.
  std::vector<const MeshDraw*> sorted;
  struct MeshBatch {
    size_t first, end;
    float nearest;
  };
  std::vector<MeshBatch> batchOrder;
  std::vector<Instance> instances;
  std::vector<const CanvasLayer*> mine;

  bool Init(std::string* error) {
    if (const auto* name = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER))) {
      const std::string renderer(name);
      finishEachFrame = renderer.find("llvmpipe") != std::string::npos ||
                        renderer.find("softpipe") != std::string::npos || renderer.find("swrast") != std::string::npos;
    }
    if (!programs.Build(c, error)) return false;
    gl.GenBuffers(1, &instanceVbo);
    quads.Create();
    frames.Create();
    atlas.Create();
    if (!frames.SizeTargets()) {
      *error = "the world cannot be drawn into a picture of its own (framebuffer incomplete)";
      return false;
    }
    c.generation = NextGlGeneration();
    return true;
  }

  void DrawMeshes(const DrawList& list, const CameraView& cam, bool transparent) {
    sorted.clear();
    for (const MeshDraw& d : list.meshes)
      if (d.transparent == transparent && (cam.cullingMask & (1 << d.layer))) sorted.push_back(&d);
    if (sorted.empty()) return;
    // Grouped by what one instanced draw shares; solid groups go nearest first and each group's
    // instances front to back, so the depth test turns away hidden pixels before they are shaded
    // (the software renderer pays for every shaded pixel).
    auto distance = [&](const MeshDraw* d) { return glm::length(glm::vec3(d->model[3]) - cam.position); };
    std::sort(sorted.begin(), sorted.end(), [&](const MeshDraw* a, const MeshDraw* b) {
      if (a->mesh != b->mesh) return a->mesh < b->mesh;
      if (a->texture != b->texture) return a->texture < b->texture;
      if (a->material->shader() != b->material->shader()) return a->material->shader() < b->material->shader();
      return !transparent && distance(a) < distance(b);
    });
    batchOrder.clear();
    for (size_t i = 0; i < sorted.size();) {
      size_t j = i + 1;
      while (j < sorted.size() && sorted[j]->mesh == sorted[i]->mesh && sorted[j]->texture == sorted[i]->texture &&
             sorted[j]->material->shader() == sorted[i]->material->shader())
        ++j;
      batchOrder.push_back({i, j, transparent ? 0.0f : distance(sorted[i])});
      i = j;
    }
    if (!transparent)
      std::stable_sort(batchOrder.begin(), batchOrder.end(),
                       [](const MeshBatch& a, const MeshBatch& b) { return a.nearest < b.nearest; });
    instances.clear();
    for (const MeshDraw* d : sorted) instances.push_back({d->model, d->color});
    gl.BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = instances.size() * sizeof(Instance);
    // Fresh storage for every upload: the renderer may still be drawing from the last one.
    if (bytes > instanceCapacity) instanceCapacity = std::max(bytes, instanceCapacity * 2);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
    const glm::mat4 vp = cam.projection * cam.view;
    const glm::vec3 ld = glm::normalize(list.lightDirection);
    for (const MeshProgram* p : {&programs.pixelTextureMesh, &programs.cornerMesh}) {
      gl.UseProgram(p->id);
      gl.UniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(vp));
      gl.Uniform1i(p->tex, 0);
      gl.Uniform3f(p->lightDir, ld.x, ld.y, ld.z);
      gl.Uniform3f(p->lightColor, list.lightColor.r, list.lightColor.g, list.lightColor.b);
      gl.Uniform3f(p->ambient, list.ambient.r, list.ambient.g, list.ambient.b);
    }
    const MeshProgram* current = &programs.cornerMesh;
    gl.ActiveTexture(GL_TEXTURE0);
    for (const MeshBatch& batch : batchOrder) {
      const size_t i = batch.first, j = batch.end;
      const MeshGpu& g = resources.MeshOf(sorted[i]->mesh);
      const bool lit = sorted[i]->material->shader() == ShaderKind::Lit;
      const bool plain = sorted[i]->texture == Texture::White().get();
      const MeshProgram* p = plain || g.flatUvs ? &programs.cornerMesh : &programs.pixelTextureMesh;
      if (p != current) {
        gl.UseProgram(p->id);
        current = p;
      }
      gl.BindTexture(GL_TEXTURE_2D, resources.TextureOf(sorted[i]->texture));
      gl.Uniform1i(p->lit, lit ? 1 : 0);
      gl.BindVertexArray(g.vao);
      gl.BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
      size_t base = i * sizeof(Instance);
      for (GLuint a = 0; a < 4; ++a)
        gl.VertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + 16 * a));
      gl.VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + 64));
      gl.DrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
    }
    gl.BindVertexArray(0);
  }

  void SwapIfPending() {
    if (!swapPending) return;
    swapPending = false;
    if (present) present(presentContext);
  }

  // Which part of the world a pass draws: all of it, what stands still (the cameras' clears,
  // the meshes and the labels), or what moves on it every frame (particles, camera canvases).
  enum class WorldPart { All, Still, Moving };

  // `area`: for the moving part, the view pixels it may touch (the camera's viewport otherwise).
  void DrawWorld(const DrawList& list, const glm::mat4& ortho, const glm::vec4& full, WorldPart part,
                 const glm::vec4* area = nullptr) {
    if (part != WorldPart::Moving) {
      gl.Disable(GL_SCISSOR_TEST);
      gl.Viewport(0, 0, c.window.x, c.window.y);
      gl.ClearColor(0, 0, 0, 1);
      gl.DepthMask(GL_TRUE);
      gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    gl.Enable(GL_SCISSOR_TEST);
    gl.FrontFace(GL_CW);  // front faces wind clockwise on screen in our left-handed world
    gl.CullFace(GL_BACK);
    using LayerFilter = GlQuadBatcher::LayerFilter;
    const LayerFilter worldItems = part == WorldPart::All    ? LayerFilter::All
                                   : part == WorldPart::Still ? LayerFilter::Texts
                                                              : LayerFilter::Quads;
    for (const CameraView& cam : list.cameras) {
      const glm::vec4 clip = area ? *area : cam.viewport;
      c.Viewport(cam.viewport);
      gl.Scissor(c.origin.x + static_cast<GLint>(clip.x), c.origin.y + static_cast<GLint>(clip.y),
                 static_cast<GLsizei>(clip.z), static_cast<GLsizei>(clip.w));
      gl.Enable(GL_DEPTH_TEST);
      gl.DepthRange(kOverlayDepth, 1.0f);  // the world stays behind every overlay item
      gl.DepthFunc(GL_LEQUAL);
      if (part != WorldPart::Moving) {
        gl.DepthMask(GL_TRUE);
        if (cam.clear == 0) {
          gl.ClearColor(cam.background.r, cam.background.g, cam.background.b, cam.background.a);
          gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam.clear == 1) {
          gl.Clear(GL_DEPTH_BUFFER_BIT);
        }
        if (quads.overlayOccludes() && cam.clear <= 1 && part == WorldPart::All) {
          // What the overlay's opaque parts will hide, into the depth buffer.
          c.Viewport(full);
          gl.Disable(GL_CULL_FACE);
          gl.DepthFunc(GL_ALWAYS);
          gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
          gl.DepthRange(0.0f, 1.0f);
          quads.DrawOverlayDepth(ortho, full);
          gl.DepthRange(kOverlayDepth, 1.0f);
          gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
          c.Viewport(cam.viewport);
          gl.Scissor(c.origin.x + static_cast<GLint>(cam.viewport.x), c.origin.y + static_cast<GLint>(cam.viewport.y),
                     static_cast<GLsizei>(cam.viewport.z), static_cast<GLsizei>(cam.viewport.w));
          gl.DepthFunc(GL_LEQUAL);
        }
        gl.Enable(GL_CULL_FACE);
        gl.Disable(GL_BLEND);
        DrawMeshes(list, cam, false);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.DepthMask(GL_FALSE);
        DrawMeshes(list, cam, true);
      }
      gl.Enable(GL_BLEND);
      gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      gl.DepthMask(GL_FALSE);
      gl.Disable(GL_CULL_FACE);
      glm::mat4 vp = cam.projection * cam.view;
      quads.DrawLayer(list.world, vp, clip, &cam, worldItems);
      gl.Disable(GL_DEPTH_TEST);
      if (part == WorldPart::Still) continue;
      mine.clear();
      for (size_t i = 0; i < list.canvasCount; ++i)
        if (list.canvases[i].camera == cam.camera) mine.push_back(&list.canvases[i]);
      std::stable_sort(mine.begin(), mine.end(), [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
      for (const CanvasLayer* c : mine) quads.DrawLayer(c->content, vp, clip, nullptr);
    }
    gl.DepthRange(0.0f, 1.0f);
    gl.Disable(GL_CULL_FACE);
  }

  void Render(const DrawList& list) {
    SwapIfPending();
    resources.ReleaseQueued();
    glm::vec4 full(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    const glm::mat4 ortho = glm::ortho(0.0f, full.z, 0.0f, full.w, -1000.0f, 1000.0f);
    quads.GatherOverlay(list);
    if (list.cameras.size() == 1 && frames.SizeTargets()) {
      // What stands still is drawn once it has stood still for a frame, and then only copied for as
      // long as it stays so; what moves is drawn over a copy of it, where it is.
      const uint64_t key = frames.StillKey(list);
      if (frames.StoodStill(key)) {
        if (!frames.HasStill(key)) {
          gl.BindFramebuffer(GL_FRAMEBUFFER, frames.still().fbo);
          DrawWorld(list, ortho, full, WorldPart::Still);
          frames.StillDrawn(key);
        }
        const std::optional<glm::vec4> moving = frames.MovingArea(list, list.cameras.front());
        const GlFrameCache::Target* frame = moving ? &frames.NextFrameTarget() : nullptr;
        if (moving) {
          gl.BindFramebuffer(GL_FRAMEBUFFER, frame->fbo);
          frames.Copy(frames.still().color, &*moving);
          DrawWorld(list, ortho, full, WorldPart::Moving, &*moving);
        }
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        if (quads.overlayOccludes()) {
          // The overlay's opaque quads into the window's depth buffer first: the copied world,
          // the dimmer and the HUD under a card then fail the depth test instead of being drawn.
          gl.Disable(GL_SCISSOR_TEST);
          gl.DepthMask(GL_TRUE);
          gl.Clear(GL_DEPTH_BUFFER_BIT);
          gl.Enable(GL_SCISSOR_TEST);
          gl.Enable(GL_DEPTH_TEST);
          gl.DepthRange(0.0f, 1.0f);
          c.Viewport(full);
          gl.DepthFunc(GL_ALWAYS);
          gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
          quads.DrawOverlayDepth(ortho, full);
          gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        // The dimmers are folded into what they cover: the world is copied dimmed.
        frames.Copy(frames.still().color, nullptr, quads.overlayOccludes(), quads.worldTint());
        if (moving) frames.Copy(frame->color, &*moving, quads.overlayOccludes(), quads.worldTint());
        quads.DrawOverlay(full, ortho, quads.overlayOccludes(), true);
        return;
      }
    } else {
      // Cameras drawn one over another keep their order: all of the world, every frame.
      frames.Moved();
    }
    // A world that changes: drawn straight onto the window (a picture drawn and copied in the
    // same frame would wait for the renderer's threads to finish it).
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    DrawWorld(list, ortho, full, WorldPart::All);
    quads.DrawOverlay(full, ortho, quads.overlayOccludes());
  }
};

GlDevice::GlDevice() : _impl(std::make_unique<GlDeviceImpl>()) {}
GlDevice::~GlDevice() { _impl->resources.ForgetQueued(); }

std::unique_ptr<GlDevice> GlDevice::Create(GlLoader loader, bool gles, std::string* error) {
  auto d = std::unique_ptr<GlDevice>(new GlDevice());
  d->_impl->c.gles = gles;
  std::string missing;
  if (!d->_impl->c.gl.Load(loader, &missing)) {
    if (error) *error = "OpenGL function " + missing + " is missing";
    return nullptr;
  }
  std::string why;
  if (!d->_impl->Init(&why)) {
    if (error) *error = why;
    return nullptr;
  }
  return d;
}

void GlDevice::Render(const DrawList& list) { _impl->Render(list); }

bool GlDevice::ReadPixels(ImageRgba& out) {
  int w = Screen::width(), h = Screen::height();
  out.width = w;
  out.height = h;
  std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
  _impl->c.gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  _impl->c.gl.ReadPixels(_impl->c.origin.x, _impl->c.origin.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  out.pixels.resize(raw.size());
  for (int y = 0; y < h; ++y)  // GL rows run bottom to top
    std::memcpy(&out.pixels[static_cast<size_t>(y) * w * 4], &raw[static_cast<size_t>(h - 1 - y) * w * 4],
                static_cast<size_t>(w) * 4);
  return _impl->c.gl.GetError() == GL_NO_ERROR;
}

void GlDevice::Present() {
  GlDeviceImpl& d = *_impl;
  if (!d.finishEachFrame) {
    if (d.present) d.present(d.presentContext);
    return;
  }
  if (d.lastFrame) {
    d.c.gl.ClientWaitSync(d.lastFrame, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    d.c.gl.DeleteSync(d.lastFrame);
    d.lastFrame = nullptr;
  }
  d.lastFrame = d.c.gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  d.c.gl.Flush();  // to the renderer's threads now
  d.swapPending = true;
}

void GlDevice::SetWindow(glm::ivec2 windowSize, glm::ivec2 viewOrigin) {
  _impl->c.window = windowSize;
  _impl->c.origin = viewOrigin;
}

void GlDevice::SetPresent(void (*present)(void*), void* context) {
  _impl->present = present;
  _impl->presentContext = context;
}

}  // namespace runtime
