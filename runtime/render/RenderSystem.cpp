/*
 * Turns the current scene into one DrawList per drawn frame and hands it to the device. OnDraw
 * decides whether a frame is drawn, BuildDrawList fills the list, the device renders it, a due
 * screenshot is read back and Present comes last. Cameras are gathered before particles, because
 * billboards are turned towards a view already in the list. Registered sources append after the
 * scene's own items.
 */
#include "runtime/render/RenderSystem.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "runtime/core/GameObject.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Light.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/RenderRegistry.h"
#include "runtime/render/TextMesh.h"
#include "runtime/render/Texture.h"

namespace runtime {

// A null argument becomes a NullRenderDevice, which is why the other methods use _device without
// checking it.
RenderSystem::RenderSystem(std::unique_ptr<RenderDevice> device)
    : _device(device ? std::move(device) : std::make_unique<NullRenderDevice>()) {}

RenderSystem::~RenderSystem() = default;

// Sources are kept as raw pointers and not owned, so one must be removed before it is destroyed.
// Adding one twice has no effect; otherwise it would draw twice a frame.
void RenderSystem::AddSource(DrawSource* source) {
  if (std::find(_sources.begin(), _sources.end(), source) == _sources.end()) _sources.push_back(source);
}

void RenderSystem::RemoveSource(DrawSource* source) {
  _sources.erase(std::remove(_sources.begin(), _sources.end(), source), _sources.end());
}

// Holds one request at a time: a new one replaces the old and clears both result flags, which
// makes it pending again.
void RenderSystem::RequestScreenshot(std::string path, double atSeconds) {
  _shotPath = std::move(path);
  _shotAt = atSeconds;
  _shotDone = _shotOk = false;
}

namespace {
// The registry lists span scenes, so components of another scene are filtered out here.
bool InScene(const Component* c, const Scene* scene) {
  return &c->gameObject().scene() == scene && c->isActiveAndEnabled();
}
}  // namespace

void RenderSystem::BuildDrawList(DrawList& list) {
  list.Clear();
  Scene* scene = Scene::CurrentOrNull();
  if (!scene) return;
  for (Camera* cam : Camera::allCameras()) {
    CameraView v;
    v.camera = cam;
    v.view = cam->worldToCameraMatrix();
    v.projection = cam->projectionMatrix();
    v.position = cam->transform().position();
    v.viewport = cam->pixelRect();
    v.clear = static_cast<int>(cam->clearFlags);
    v.background = cam->backgroundColor;
    v.cullingMask = cam->cullingMask;
    list.cameras.push_back(v);
  }
  if (Light* light = Light::main()) {
    list.lightDirection = light->transform().forward();
    list.lightColor = light->color * light->intensity;
  } else {
    list.lightDirection = glm::normalize(glm::vec3(0.35f, -0.8f, 0.45f));
    list.lightColor = glm::vec4(1.0f);
  }
  list.ambient = RenderSettings::ambientLight();

  for (MeshRenderer* r : RenderRegistry::MeshRenderers()) {
    if (!InScene(r, scene) || !r->mesh()) continue;
    const Material* m = r->drawMaterial().get();
    MeshDraw d;
    d.mesh = r->mesh().get();
    d.material = m;
    d.texture = m->mainTexture() ? m->mainTexture().get() : Texture::White().get();
    d.model = r->transform().localToWorldMatrix();
    d.color = m->color();
    d.layer = r->gameObject().layer();
    // Alpha of 0.9995 still counts as opaque. Only the material colour is tested, so transparent
    // texels alone do not set this.
    d.transparent = m->color().a < 0.999f;
    list.meshes.push_back(d);
  }

  for (TextMesh* t : RenderRegistry::TextMeshes()) {
    if (!InScene(t, scene) || t->text.empty()) continue;
    TextItem item;
    item.text = t->text;
    item.font = t->font;
    item.rasterSize = std::clamp(t->fontSize, 4, 256);
    // Divides by the clamped size, so the em keeps its world height: fontSize 512 is rasterised at
    // 256, and characterSize 1 gives 1/256 unit per pixel.
    item.unitsPerPixel = t->characterSize / static_cast<float>(item.rasterSize);
    item.model = t->transform().localToWorldMatrix();
    item.alignment = t->anchor;
    item.color = t->color;
    item.lineSpacing = t->lineSpacing;
    list.world.AddText(std::move(item), glm::vec4(0, 0, -1, -1), t->gameObject().layer());
  }

  for (ParticleSystem* p : RenderRegistry::ParticleSystems()) {
    if (!InScene(p, scene) || p->particles().empty()) continue;
    int layer = p->gameObject().layer();
    const CameraView* view = nullptr;
    // The quads are built once, facing the first camera whose mask holds this layer; with no such
    // camera the system is skipped. Layer 3 tests bit value 8.
    for (const CameraView& v : list.cameras)
      if (v.cullingMask & (1 << layer)) {
        view = &v;
        break;
      }
    if (!view) continue;
    // Billboards face the camera that sees them.
    glm::mat4 camToWorld = glm::inverse(view->view);
    glm::vec3 right = glm::vec3(camToWorld[0]), up = glm::vec3(camToWorld[1]);
    const Texture* tex = p->textureObject().get();
    // Only the particle's centre goes through this matrix, so the node's scale does not resize the
    // billboard.
    glm::mat4 toWorld = p->worldSpace ? glm::mat4(1.0f) : p->transform().localToWorldMatrix();
    for (const Particle& q : p->particles()) {
      float t = std::clamp(q.age / q.lifetime, 0.0f, 1.0f);
      // Half the edge length, since corners lie on both sides of the centre. Size 0.4 with
      // endSizeFactor 0.5 at half life gives 0.4 * 0.75 * 0.5 = 0.15.
      float s = q.size * (1.0f + (p->endSizeFactor - 1.0f) * t) * 0.5f;
      glm::vec3 c = glm::vec3(toWorld * glm::vec4(q.position, 1.0f));
      Quad quad;
      quad.corner[0] = c - right * s - up * s;
      quad.corner[1] = c + right * s - up * s;
      quad.corner[2] = c + right * s + up * s;
      quad.corner[3] = c - right * s + up * s;
      quad.uv[0] = {0, 0};
      quad.uv[1] = {1, 0};
      quad.uv[2] = {1, 1};
      quad.uv[3] = {0, 1};
      quad.color = p->startColor + (p->endColor - p->startColor) * t;
      list.world.AddQuad(quad, tex, ShaderKind::Unlit, p->additive, glm::vec4(0, 0, -1, -1), layer,
                         glm::length(c - view->position));
    }
  }

  for (DrawSource* s : _sources) s->CollectDraw(list);
}

void RenderSystem::OnDraw(Scene& scene) {
  // The small slack accepts a frame whose summed time falls a rounding error short of the
  // requested moment.
  const bool shotDue = screenshotPending() && Time::timeAsDouble() + 1e-9 >= _shotAt;
  // With _drawEvery at 3, two calls return here and the third draws. A skipped frame is not
  // presented either.
  if (_drawEvery > 1 && !shotDue && ++_framesSkipped < _drawEvery) return;
  _framesSkipped = 0;
  if (_device->WantsDrawList()) {
    BuildDrawList(_list);
    _device->Render(_list);
  } else {
    // The list is not rebuilt here, but the device still gets its call, which is how the null
    // device counts frames.
    _device->Render(_list);
  }
  if (screenshotPending() && Time::timeAsDouble() + 1e-9 >= _shotAt) {
    // Set before the outcome is known, so a failed shot is not tried again on later frames;
    // _shotOk tells success. Pixels are read before Present, because a buffer swap may leave the
    // back buffer undefined.
    _shotDone = true;
    ImageRgba img;
    if (!_device->ReadPixels(img)) {
      Log::Error("screenshot: the " + std::string(_device->Name()) + " renderer has no pixels to write");
    } else if (!WritePng(_shotPath, img.width, img.height, img.pixels.data())) {
      Log::Error("screenshot: cannot write " + _shotPath);
    } else {
      _shotOk = true;
      Log::Info("screenshot written: " + _shotPath);
    }
  }
  _device->Present();
}

}  // namespace runtime
