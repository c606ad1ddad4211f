/*
 * Runs the UI's per-frame work: layout, pointer input, selection and drawing. Raycasts and drawing
 * share Walk, which carries group alpha, raycast blocking and the mask clip down a canvas's tree,
 * so hits are tested in the reverse of the drawing order. A pointer sample is raycast first, then
 * updates hover, then drives the press, drag and click steps held in _pointer and _down. The
 * current EventSystem and the selected object are file-wide variables, shared by all UiSystem
 * objects.
 */
#include "runtime/ui/UiSystem.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"
#include "runtime/input/Input.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DrawList.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UiConvert.h"

namespace runtime {
namespace {

// Rectangles are x, y, width, height, and a negative width means no clip, so the other one is
// returned whole. {0, 0, 100, 100} with {60, 20, 100, 50} gives {60, 20, 40, 50}. Sizes are
// clamped to zero when the two do not meet, for a negative width would read as no clip.
glm::vec4 Intersect(const glm::vec4& a, const glm::vec4& b) {
  if (a.z < 0) return b;
  if (b.z < 0) return a;
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.z, b.x + b.z), y1 = std::min(a.y + a.w, b.y + b.w);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// A mask's rectangle on the screen.
glm::vec4 ScreenRectOf(const RectTransform& rt, const Camera* cam) {
  // The bounds are axis-aligned, so a rotated mask clips to the box around its corners, not to its
  // exact shape.
  auto corners = rt.GetWorldCorners();
  glm::vec2 lo(1e30f), hi(-1e30f);
  for (auto& c : corners) {
    glm::vec2 s = RectTransformUtility::WorldToScreenPoint(cam, c);
    lo = glm::min(lo, s);
    hi = glm::max(hi, s);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Passed by value down the tree: what a node changes reaches its subtree but not its siblings.
struct WalkState {
  float alpha = 1.0f;
  bool blocks = true;
  glm::vec4 clip{0, 0, -1, -1};
};

struct Target {
  Graphic* graphic;
  glm::vec4 clip;
  int depth;
};

// Visits the active tree of one canvas in drawing order.
template <class F>
void Walk(Transform& node, WalkState st, const Camera* cam, F&& visit) {
  GameObject& go = node.gameObject();
  if (!go.activeInHierarchy() || go.IsDestroyPending()) return;
  if (auto* g = go.GetComponent<CanvasGroup>(); g && g->isActiveAndEnabled()) {
    // Nested groups multiply: 0.5 inside 0.5 draws at 0.25. Blocking can be switched off by a
    // group but not back on by one further down.
    st.alpha *= g->alpha;
    st.blocks = st.blocks && g->blocksRaycasts;
  }
  if (auto* m = go.GetComponent<RectMask2D>(); m && m->isActiveAndEnabled())
    if (auto* rt = go.GetComponent<RectTransform>()) st.clip = Intersect(st.clip, ScreenRectOf(*rt, cam));
  // The node is visited with its own group and mask already applied, and a second time after its
  // children for what must be drawn over them.
  visit(go, st, true);
  for (Transform* c : node.Children()) Walk(*c, st, cam, visit);
  visit(go, st, false);
}

// Climbs from the start node towards the root and returns the first object with an enabled
// component of interface I, so a press on a button's text can reach the button. A null start gives
// null.
template <class I>
GameObject* FindHandler(GameObject* start) {
  for (Transform* t = start ? &start->transform() : nullptr; t; t = t->parent()) {
    for (auto& c : t->gameObject().Components())
      if (dynamic_cast<I*>(c.get()) && c->isActiveAndEnabled() && !c->IsDestroyPending())
        return &t->gameObject();
  }
  return nullptr;
}

// References are collected before the first call, since a handler may add or destroy components
// and upset a loop over the live list. Each component is looked up and checked again just before
// its turn.
template <class I, class F>
void Execute(GameObject* go, F&& call) {
  if (!go) return;
  std::vector<Ref<Component>> comps;
  for (auto& c : go->Components())
    if (dynamic_cast<I*>(c.get())) comps.emplace_back(c.get());
  for (auto& r : comps)
    if (Component* c = r.Get(); c && c->isActiveAndEnabled() && !c->IsDestroyPending()) call(*dynamic_cast<I*>(c));
}

EventSystem* g_eventSystem = nullptr;
Ref<GameObject> g_selected;
}  // namespace

// --- EventSystem -------------------------------------------------------------------------------

void EventSystem::Reflect(Fields& f) { f("pixelDragThreshold", pixelDragThreshold); }
void EventSystem::OnEnable() {
  if (!g_eventSystem) g_eventSystem = this;
}
void EventSystem::OnDisable() {
  if (g_eventSystem == this) g_eventSystem = nullptr;
}
EventSystem* EventSystem::current() {
  // An event system whose scene is not the current one counts as none.
  if (g_eventSystem && &g_eventSystem->gameObject().scene() != Scene::CurrentOrNull()) return nullptr;
  return g_eventSystem;
}

GameObject* EventSystem::currentSelectedGameObject() { return g_selected.Get(); }

void EventSystem::SetSelectedGameObject(GameObject* go) {
  GameObject* old = g_selected.Get();
  if (old == go) return;
  // Stored before the handlers run, so OnDeselect and OnSelect already see the new selection, and
  // a handler that selects the same object again returns at the check above.
  g_selected = go;
  Execute<IDeselectHandler>(old, [](IDeselectHandler& h) { h.OnDeselect(); });
  Execute<ISelectHandler>(go, [](ISelectHandler& h) { h.OnSelect(); });
}

std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 screen) { return UiSystem::RaycastAll(screen); }

bool EventSystem::IsPointerOverGameObject() { return !UiSystem::RaycastAll(Input::pointerPosition()).empty(); }

// --- UiSystem ----------------------------------------------------------------------------------

UiSystem::UiSystem(RenderSystem* render) : _render(render) {
  if (_render) _render->AddSource(this);
}

UiSystem::~UiSystem() {
  if (_render) _render->RemoveSource(this);
}

std::vector<RaycastResult> UiSystem::RaycastAll(glm::vec2 screen) {
  std::vector<RaycastResult> hits;
  auto canvases = Canvas::RootCanvases();
  // What is drawn last lies on top, so canvases are taken from the back, as are the targets within
  // each, which puts the topmost hit first.
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    Canvas* canvas = *it;
    const Camera* cam = canvas->eventCamera();
    std::vector<Target> targets;
    int depth = 0;
    Walk(canvas->transform(), WalkState{}, cam, [&](GameObject& go, const WalkState& st, bool enter) {
      if (!enter || !st.blocks) return;
      for (auto& c : go.Components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled() && g->raycastTarget)
          targets.push_back({g, st.clip, depth++});
    });
    for (auto t = targets.rbegin(); t != targets.rend(); ++t) {
      if (t->clip.z >= 0 && !(screen.x >= t->clip.x && screen.y >= t->clip.y && screen.x <= t->clip.x + t->clip.z &&
                              screen.y <= t->clip.y + t->clip.w))
        continue;
      RectTransform& rt = t->graphic->rectTransform();
      glm::vec3 world;
      if (!RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, screen, cam, world)) continue;
      if (!rt.rect().Contains(glm::vec2(rt.transform().InverseTransformPoint(world)))) continue;
      RaycastResult r;
      r.gameObject = &t->graphic->gameObject();
      r.worldPosition = world;
      r.screenPosition = screen;
      r.camera = cam;
      r.sortingOrder = canvas->sortingOrder;
      r.depth = t->depth;
      hits.push_back(r);
    }
  }
  return hits;
}

void UiSystem::OnInput(Scene&) {
  Canvas::ForceUpdateCanvases();
  for (const PointerSample& s : Input::pointerEvents()) ProcessSample(s.phase, s.position);
}

void UiSystem::UpdateHover(GameObject* hit) {
  GameObject* old = _pointer.pointerEnter.Get();
  if (old == hit) return;
  // Exit the nodes no longer under the pointer, enter the new ones (common ancestors stay).
  std::vector<GameObject*> oldChain, newChain;
  // Both chains run from node to root. Moving from panel/a to panel/b exits a and enters b, while
  // panel hears nothing.
  for (Transform* t = old ? &old->transform() : nullptr; t; t = t->parent()) oldChain.push_back(&t->gameObject());
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) newChain.push_back(&t->gameObject());
  _pointer.pointerEnter = hit;
  for (GameObject* g : oldChain)
    if (std::find(newChain.begin(), newChain.end(), g) == newChain.end())
      Execute<IPointerExitHandler>(g, [&](IPointerExitHandler& h) { h.OnPointerExit(_pointer); });
  for (GameObject* g : newChain)
    if (std::find(oldChain.begin(), oldChain.end(), g) == oldChain.end())
      Execute<IPointerEnterHandler>(g, [&](IPointerEnterHandler& h) { h.OnPointerEnter(_pointer); });
}

void UiSystem::ProcessSample(PointerPhase phase, glm::vec2 position) {
  PointerEventData& e = _pointer;
  // Must be worked out before position is overwritten, or it would be zero.
  e.delta = position - e.position;
  e.position = position;
  auto hits = RaycastAll(position);
  GameObject* hit = hits.empty() ? nullptr : hits.front().gameObject.Get();
  e.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  e.used = false;
  UpdateHover(hit);
  EventSystem* es = EventSystem::current();
  float threshold = es ? static_cast<float>(es->pixelDragThreshold) : 10.0f;

  if (phase == PointerPhase::Down) {
    _down = true;
    e.pressPosition = position;
    e.pointerPressRaycast = e.pointerCurrentRaycast;
    e.eligibleForClick = true;
    e.dragging = false;
    e.delta = glm::vec2(0.0f);
    // A press where no selectable node is found passes null and so clears the selection.
    EventSystem::SetSelectedGameObject(FindHandler<ISelectHandler>(hit));
    GameObject* press = FindHandler<IPointerDownHandler>(hit);
    Execute<IPointerDownHandler>(press, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
    // With no down handler, the press is credited to the node that would take the click, so the
    // release can still match it.
    if (!press) press = FindHandler<IPointerClickHandler>(hit);
    e.pointerPress = press;
    e.rawPointerPress = hit;
    GameObject* drag = FindHandler<IDragHandler>(hit);
    e.pointerDrag = drag;
    Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
    return;
  }
  if (!_down) return;
  if (phase == PointerPhase::Move) {
    GameObject* drag = e.pointerDrag.Get();
    // With the fallback threshold of 10, a move from (100, 100) to (106, 108) covers exactly 10
    // and begins the drag.
    if (drag && !e.dragging && glm::length(position - e.pressPosition) >= threshold) {
      Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
      e.dragging = true;
      // A drag that another node takes ends the press on the pressed node: it will not click.
      if (e.pointerPress.Get() != drag) {
        Execute<IPointerUpHandler>(e.pointerPress.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
        e.eligibleForClick = false;
        e.pointerPress = nullptr;
        e.rawPointerPress = nullptr;
      }
    }
    // Also runs in the sample that began the drag, so OnDrag follows OnBeginDrag at once. The
    // target is fetched again because a handler may have destroyed it.
    if (e.dragging && e.pointerDrag.Get())
      Execute<IDragHandler>(e.pointerDrag.Get(), [&](IDragHandler& h) { h.OnDrag(e); });
    return;
  }
  // Release.
  _down = false;
  GameObject* press = e.pointerPress.Get();
  Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(e); });
  GameObject* clickHandler = FindHandler<IPointerClickHandler>(hit);
  // A click needs the release to lead to the same node as the press. A node dragged past the
  // threshold still clicks if it is also the pressed node, since only a drag by another node ends
  // eligibility.
  if (press && press == clickHandler && e.eligibleForClick) {
    e.clickCount++;
    Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(e); });
  }
  if (e.dragging && e.pointerDrag.Get())
    Execute<IEndDragHandler>(e.pointerDrag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(e); });
  // Cleared only after the handlers, which read the press and drag state from the same event
  // object.
  e.dragging = false;
  e.eligibleForClick = false;
  e.pointerPress = nullptr;
  e.rawPointerPress = nullptr;
  e.pointerDrag = nullptr;
}

void UiSystem::CollectDraw(DrawList& list) {
  Canvas::ForceUpdateCanvases();
  Canvas::RootCanvases(_drawCanvases);
  for (Canvas* canvas : _drawCanvases) {
    CanvasRenderMode mode = canvas->effectiveMode();
    const Camera* cam = canvas->eventCamera();
    Layer2D* layer;
    if (mode == CanvasRenderMode::WorldSpace) {
      layer = &list.world;
    } else {
      layer = &list.NewCanvas(mode == CanvasRenderMode::ScreenSpaceCamera ? cam : nullptr, canvas->sortingOrder).content;
    }
    // Used as a divisor below; the floor keeps a canvas scaled to zero from causing a division by
    // zero.
    float rootScale = std::max(1e-6f, canvas->transform().lossyScale().x);
    float scale = mode == CanvasRenderMode::WorldSpace ? 1.0f : canvas->scaleFactor();
    glm::vec3 camPos = cam ? cam->transform().position() : glm::vec3(0.0f);
    Walk(canvas->transform(), WalkState{}, cam, [&](GameObject& go, const WalkState& st, bool enter) {
      UiDrawContext ctx;
      ctx.layer = layer;
      ctx.toTarget = go.transform().localToWorldMatrix();
      ctx.clip = st.clip;
      ctx.alpha = st.alpha;
      // The node's scale relative to its canvas, times the canvas's pixel scale: scale 2, node 3
      // and root 2 give 2 * 3 / 2 = 3.
      ctx.pixelsPerUnit = scale * go.transform().lossyScale().x / rootScale;
      ctx.restPixelsPerUnit = scale;
      ctx.layerIndex = go.layer();
      if (mode == CanvasRenderMode::WorldSpace) ctx.depth = glm::length(go.transform().position() - camPos);
      if (!enter) {
        // After the node's subtree: the caret goes over the field's text.
        if (auto* f = go.GetComponent<InputField>(); f && f->isActiveAndEnabled()) f->AddCaret(ctx);
        return;
      }
      if (st.alpha <= 0.0f) return;
      for (auto& c : go.Components())
        if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled()) g->Populate(ctx);
    });
  }
}

}  // namespace runtime
