/*
 * Lists the controls of one kind by walking the root canvases and keeping those whose centre
 * passes the hit test. Each survivor is returned with its place on screen, its names and a
 * reference to its node. The list is a snapshot: a panel that opens afterwards can cover a listed
 * control, so HitsNode can be asked again before pressing.
 */
#include "game/autoplay/UiLook.h"

#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Toggle.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UiConvert.h"
#include "runtime/ui/UiSystem.h"

namespace autoplay {
namespace {
// Climbs from the hit through its parents, so a hit on a label or icon inside a button counts as
// the button. No hit gives false.
bool Inside(const runtime::GameObject* hit, const runtime::GameObject& node) {
  for (const runtime::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
    if (&t->gameObject() == &node) return true;
  return false;
}

// The chain of names from just under the root canvas down to the node.
void Describe(const runtime::GameObject& node, const runtime::Transform& canvasRoot, SeenButton& out) {
  // Filled from the node upwards, so the last entry is the panel and the path is built in reverse.
  // If the node is the canvas itself the chain is empty: the panel takes the node's name and the
  // path stays empty.
  std::vector<const runtime::Transform*> chain;
  for (const runtime::Transform* t = &node.transform(); t && t != &canvasRoot; t = t->parent()) chain.push_back(t);
  out.name = node.name();
  out.panel = chain.empty() ? node.name() : chain.back()->gameObject().name();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (!out.path.empty()) out.path += '/';
    out.path += (*it)->gameObject().name();
  }
}
}  // namespace

runtime::GameObject* TopmostAt(glm::vec2 screen) {
  auto hits = runtime::UiSystem::RaycastAll(screen);
  return hits.empty() ? nullptr : hits.front().gameObject.Get();
}

bool HitsNode(glm::vec2 screen, const runtime::GameObject& node) { return Inside(TopmostAt(screen), node); }

namespace {
// One search for the three kinds of control, so that they share the same idea of reachable.
template <class Control>
std::vector<SeenButton> Pressable() {
  std::vector<SeenButton> out;
  for (runtime::Canvas* canvas : runtime::Canvas::RootCanvases()) {
    for (Control* control : canvas->gameObject().GetComponentsInChildren<Control>(false)) {
      if (!control->isActiveAndEnabled() || !control->IsInteractable()) continue;
      auto* rect = control->gameObject().template GetComponent<runtime::RectTransform>();
      if (!rect) continue;
      const auto corners = rect->GetWorldCorners();
      const runtime::Camera* camera = runtime::EventCameraOf(*rect);
      // Opposite corners, so their mean is the centre: (100, 200) and (300, 260) give (200, 230).
      const glm::vec2 a = runtime::RectTransformUtility::WorldToScreenPoint(camera, corners[0]);
      const glm::vec2 b = runtime::RectTransformUtility::WorldToScreenPoint(camera, corners[2]);
      const glm::vec2 centre = 0.5f * (a + b);
      // Only the centre is tested: a control covered there is dropped even when its edges show.
      if (!HitsNode(centre, control->gameObject())) continue;
      SeenButton seen;
      seen.centre = centre;
      seen.node = &control->gameObject();
      Describe(control->gameObject(), canvas->transform(), seen);
      out.push_back(std::move(seen));
    }
  }
  return out;
}
}  // namespace

std::vector<SeenButton> PressableButtons() { return Pressable<runtime::Button>(); }
std::vector<SeenButton> PressableInputFields() { return Pressable<runtime::InputField>(); }
std::vector<SeenButton> PressableToggles() { return Pressable<runtime::Toggle>(); }

}  // namespace autoplay
