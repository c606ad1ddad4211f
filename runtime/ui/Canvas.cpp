/*
 * Keeps a registry of enabled canvases. ForceUpdateCanvases picks the current scene's root
 * canvases from it, fits each to the screen or its camera, then walks its tree from parent to
 * child. Placement comes first because the walk hands the canvas's rectangle down, and layout
 * groups arrange their children on the way. OnEnable and OnDisable keep the registry current, so a
 * disabled root canvas is neither placed nor walked. Nested canvases are reached through their
 * root's walk.
 */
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

// Parents first; each node gets its parent's rectangle from the walk instead of asking up the tree.
void SyncTree(Transform& node, const UiRect& parentRect) {
  // An inactive node ends the walk here, so its whole subtree keeps its old rectangles until it is
  // active again.
  if (!node.gameObject().activeInHierarchy()) return;
  UiRect own{};  // what a child of a node without a RectTransform sees
  if (auto* rt = node.gameObject().GetComponent<RectTransform>()) own = rt->SyncIn(parentRect);
  // Arranging needs this node's fresh rectangle and moves the children's anchors and sizes, so it
  // sits between the node's own sync and the walk into its children.
  if (auto* lg = node.gameObject().GetComponent<LayoutGroup>(); lg && lg->isActiveAndEnabled())
    lg->Arrange();
  for (Transform* c : node.Children()) SyncTree(*c, own);
}

// With no current scene, no canvas matches and the list comes back empty.
void CollectRootCanvases(std::vector<Canvas*>& out) {
  out.clear();
  Scene* scene = Scene::CurrentOrNull();
  for (Canvas* c : Registry())
    if (&c->gameObject().scene() == scene && c->isActiveAndEnabled() && c->isRootCanvas()) out.push_back(c);
  // By sortingOrder, equal ones in the order they came; an insertion sort, since a scene has a
  // handful of canvases and std::stable_sort takes a buffer from the heap on every call.
  for (size_t i = 1; i < out.size(); ++i)
    for (size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j) std::swap(out[j], out[j - 1]);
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
  // Keeps the entry unique; a canvas listed twice would be placed and walked twice per update.
  if (std::find(r.begin(), r.end(), this) == r.end()) r.push_back(this);
}

void Canvas::OnDisable() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

// A Canvas component on an ancestor is enough to make this one nested; whether that ancestor is
// enabled is not checked.
bool Canvas::isRootCanvas() const {
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (p->gameObject().GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  // No early exit: the last canvas met on the way up is the outermost one.
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (auto* c = p->gameObject().GetComponent<Canvas>()) root = c;
  return root;
}

CanvasRenderMode Canvas::effectiveMode() const {
  // The other methods ask for this mode instead of reading renderMode, so when they get
  // ScreenSpaceCamera they can dereference worldCamera.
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
  // Keeps a zero or negative reference size out of the divisions below.
  glm::vec2 ref = glm::max(referenceResolution, glm::vec2(1.0f));
  // Blending the logarithms makes opposite ratios cancel out: twice the width and half the height
  // give 1 and -1, so a match of 0.5 yields scale 1. A 2160 x 1920 screen on a 1080 x 1920
  // reference gives 1 and 0, hence 2^0.5, about 1.41.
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
  // Runs every frame: only what changed is set, so a still screen leaves the UI's world
  // matrices as they are.
  if (rt.anchorMin() != glm::vec2(0.5f) || rt.anchorMax() != glm::vec2(0.5f))
    rt.SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
  if (rt.pivot() != glm::vec2(0.5f)) rt.SetPivot(glm::vec2(0.5f));
  // With both anchors at one point the size delta is the whole size, here the screen in canvas
  // units; the scale set below brings it back to pixels or world size.
  rt.SetSizeDelta(screen / s);
  if (mode == CanvasRenderMode::ScreenSpaceOverlay) {
    const glm::quat upright(1, 0, 0, 0);
    const glm::vec3 centre(origin + screen * 0.5f, 0.0f);
    if (t.localRotation() != upright) t.SetLocalRotation(upright);
    if (t.position() != centre) t.SetPosition(centre);
    if (t.localScale() != glm::vec3(s)) t.SetLocalScale(glm::vec3(s));
  } else {
    const Camera& cam = *worldCamera;
    const Transform& ct = cam.transform();
    float d = planeDistance;
    float viewHeight = cam.orthographic ? 2.0f * cam.orthographicSize
                                        : 2.0f * d * std::tan(glm::radians(cam.fieldOfView) * 0.5f);
    // World height visible at planeDistance divided by the canvas height in units. A 60 degree
    // camera at distance 100 sees about 115.5, so a canvas 1920 units high gets a scale near 0.06
    // and just fills the view.
    float worldPerUnit = viewHeight / (screen.y / s);
    t.SetRotation(ct.rotation());
    t.SetPosition(ct.position() + ct.forward() * d);
    t.SetLocalScale(glm::vec3(worldPerUnit));
  }
  rt.Sync();
}

std::vector<Canvas*> Canvas::RootCanvases() {
  std::vector<Canvas*> out;
  CollectRootCanvases(out);
  return out;
}

void Canvas::RootCanvases(std::vector<Canvas*>& out) { CollectRootCanvases(out); }

void Canvas::ForceUpdateCanvases() {
  // Every frame, twice: the list is kept between calls so an idle frame allocates nothing.
  static std::vector<Canvas*> roots;
  static bool busy = false;
  std::vector<Canvas*> nested;
  // A call made while an update is running gets its own list, because refilling the shared one
  // would break the loop that is still going through it. Only the outermost call clears busy.
  std::vector<Canvas*>& list = busy ? nested : roots;
  const bool outer = !busy;
  busy = true;
  CollectRootCanvases(list);
  for (Canvas* c : list) {
    c->UpdatePlacement();
    auto* rt = c->gameObject().GetComponent<RectTransform>();
    SyncTree(c->transform(), rt ? rt->parentRect() : UiRect{});
  }
  if (outer) busy = false;
}

void CanvasGroup::Reflect(Fields& f) {
  f("alpha", alpha);
  f("interactable", interactable);
  f("blocksRaycasts", blocksRaycasts);
}

}  // namespace runtime
