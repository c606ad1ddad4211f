#include "runtime/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Camera.h"
#include "runtime/render/Screen.h"
#include "runtime/ui/LayoutGroup.h"
#include "runtime/ui/RectTransform.h"

namespace runtime {
namespace {
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> list;
  return list;
}

void SyncTree(Transform& node) {
  if (!node.gameObject().activeInHierarchy()) return;
  if (auto* rt = node.gameObject().GetComponent<RectTransform>()) rt->Sync();
  if (auto* lg = node.gameObject().GetComponent<LayoutGroup>(); lg && lg->isActiveAndEnabled())
    lg->Arrange();
  for (Transform* c : node.Children()) SyncTree(*c);
}
}  // namespace

RectTransform& EnsureRectTransform(GameObject& go) {
  if (auto* rt = go.GetComponent<RectTransform>()) return *rt;
  return go.AddComponent<RectTransform>();
}

void Canvas::Reflect(Fields& f) {
  f("renderMode", renderMode);
  f("worldCamera", worldCamera);
  f("planeDistance", planeDistance);
  f("sortingOrder", sortingOrder);
  f("referenceResolution", referenceResolution);
  f("matchWidthOrHeight", matchWidthOrHeight);
}

void Canvas::Awake() { EnsureRectTransform(gameObject()); }

void Canvas::OnEnable() {
  auto& r = Registry();
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Canvas::OnDisable() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

bool Canvas::isRootCanvas() const {
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (p->gameObject().GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (auto* c = p->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

CanvasRenderMode Canvas::effectiveMode() const {
  if (renderMode == CanvasRenderMode::ScreenSpaceCamera && !worldCamera) return CanvasRenderMode::ScreenSpaceOverlay;
  return renderMode;
}

const Camera* Canvas::eventCamera() const {
  CanvasRenderMode m = effectiveMode();
  if (m == CanvasRenderMode::ScreenSpaceOverlay) return nullptr;
  if (worldCamera) return worldCamera.Get();
  return Camera::main();
}

float Canvas::scaleFactor() const {
  glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  if (effectiveMode() == CanvasRenderMode::ScreenSpaceCamera) {
    glm::vec4 pr = worldCamera->pixelRect();
    screen = glm::vec2(pr.z, pr.w);
  }
  if (effectiveMode() == CanvasRenderMode::WorldSpace) return 1.0f;
  glm::vec2 ref = glm::max(referenceResolution, glm::vec2(1.0f));
  float lw = std::log2(screen.x / ref.x), lh = std::log2(screen.y / ref.y);
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(lw + (lh - lw) * m);
}

void Canvas::UpdatePlacement() {
  if (!isRootCanvas()) return;
  CanvasRenderMode mode = effectiveMode();
  if (mode == CanvasRenderMode::WorldSpace) return;
  RectTransform& rt = EnsureRectTransform(gameObject());
  float s = scaleFactor();
  Transform& t = transform();
  glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  glm::vec2 origin(0.0f);
  if (mode == CanvasRenderMode::ScreenSpaceCamera) {
    glm::vec4 pr = worldCamera->pixelRect();
    screen = glm::vec2(pr.z, pr.w);
    origin = glm::vec2(pr.x, pr.y);
  }
  rt.SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
  rt.SetPivot(glm::vec2(0.5f));
  rt.SetSizeDelta(screen / s);
  if (mode == CanvasRenderMode::ScreenSpaceOverlay) {
    t.SetLocalRotation(glm::quat(1, 0, 0, 0));
    t.SetPosition(glm::vec3(origin + screen * 0.5f, 0.0f));
    t.SetLocalScale(glm::vec3(s));
  } else {
    const Camera& cam = *worldCamera;
    const Transform& ct = cam.transform();
    float d = planeDistance;
    float viewHeight = cam.orthographic ? 2.0f * cam.orthographicSize
                                        : 2.0f * d * std::tan(glm::radians(cam.fieldOfView) * 0.5f);
    float worldPerUnit = viewHeight / (screen.y / s);
    t.SetRotation(ct.rotation());
    t.SetPosition(ct.position() + ct.forward() * d);
    t.SetLocalScale(glm::vec3(worldPerUnit));
  }
  rt.Sync();
}

std::vector<Canvas*> Canvas::RootCanvases() {
  std::vector<Canvas*> out;
  Scene* scene = Scene::CurrentOrNull();
  for (Canvas* c : Registry())
    if (&c->gameObject().scene() == scene && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void Canvas::ForceUpdateCanvases() {
  for (Canvas* c : RootCanvases()) {
    c->UpdatePlacement();
    SyncTree(c->transform());
  }
}

void CanvasGroup::Reflect(Fields& f) {
  f("alpha", alpha);
  f("interactable", interactable);
  f("blocksRaycasts", blocksRaycasts);
}

}  // namespace runtime
