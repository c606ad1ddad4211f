/*
 * Builds and runs a timed full-screen overlay that tells its callback how it ended. Show creates
 * the nodes and hands over to Restart, which sets the time and the callback; Update counts down
 * and calls Finish(true), while destruction before then leads to Finish(false). An empty _finished
 * stops the count.
 */
#include "sdk/AdvertisementOverlay.h"

#include <cmath>

#include "runtime/core/GameObject.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

namespace sdk {
namespace {
runtime::RectTransform& Stretch(runtime::GameObject& go, glm::vec2 min, glm::vec2 max) {
  // With zero size delta the anchors alone set the rectangle: {0, 0.5} to {1, 0.6} is a full-width
  // band a tenth of the parent's height.
  auto& rect = runtime::EnsureRectTransform(go);
  rect.SetAnchors(min, max);
  rect.SetSizeDelta({0, 0});
  rect.SetAnchoredPosition({0, 0});
  return rect;
}

runtime::Text& AddLabel(runtime::GameObject& parent, const char* name, glm::vec2 min, glm::vec2 max, int size) {
  runtime::GameObject* node = runtime::GameObject::Create(name);
  node->transform().SetParent(&parent.transform(), false);
  Stretch(*node, min, max);
  auto& text = node->AddComponent<runtime::Text>();
  text.fontSize = size;
  text.alignment = runtime::TextAnchor::MiddleCenter;
  text.color = {1, 1, 1, 1};
  return text;
}
}  // namespace

AdvertisementOverlay& AdvertisementOverlay::Show(runtime::Transform& canvas, const std::string& kind, double seconds,
                                                 std::function<void(bool)> finished) {
  runtime::GameObject* root = runtime::GameObject::Create(kNodeName);
  root->transform().SetParent(&canvas, false);
  Stretch(*root, {0, 0}, {1, 1});
  // A dark screen that catches every click under it, as a real advertisement does.
  auto& screen = root->AddComponent<runtime::Image>();
  screen.color = {0.06f, 0.07f, 0.10f, 0.94f};
  screen.raycastTarget = true;
  AddLabel(*root, "Label", {0, 0.5f}, {1, 0.6f}, 110).text = kLabel;
  AddLabel(*root, "Kind", {0, 0.42f}, {1, 0.5f}, 56);
  AddLabel(*root, "Count", {0, 0.34f}, {1, 0.42f}, 56);
  auto& overlay = root->AddComponent<AdvertisementOverlay>();
  // Comes last, since Restart looks up the Kind and Count labels by name to fill them.
  overlay.Restart(kind, seconds, std::move(finished));
  return overlay;
}

void AdvertisementOverlay::Restart(const std::string& kind, double seconds, std::function<void(bool)> finished) {
  _kind = kind;
  _remaining = seconds;
  // No shown count is negative, so -1 makes ShowCount write the text.
  _shownSeconds = -1;
  _finished = std::move(finished);
  if (runtime::Transform* t = transform().Find("Kind"))
    if (auto* text = t->gameObject().GetComponent<runtime::Text>()) text->text = kind;
  ShowCount();
}

void AdvertisementOverlay::ShowCount() {
  // Rounds up, so 2.3 seconds left shows 3 and 0 appears only at the end.
  const int seconds = static_cast<int>(std::ceil(std::max(0.0, _remaining)));
  if (seconds == _shownSeconds) return;
  _shownSeconds = seconds;
  if (runtime::Transform* t = transform().Find("Count"))
    if (auto* text = t->gameObject().GetComponent<runtime::Text>()) text->text = std::to_string(seconds);
}

void AdvertisementOverlay::Update() {
  if (!_finished) return;
  _remaining -= runtime::Time::deltaTime();
  ShowCount();
  // The margin takes up rounding left by the repeated subtraction of frame times.
  if (_remaining <= 1e-9) {
    Finish(true);
    runtime::Destroy(&gameObject());
  }
}

void AdvertisementOverlay::OnDestroy() {
  runtime::Scene* scene = runtime::Scene::CurrentOrNull();
  // The game is closing: nobody is left to hear the outcome.
  if (scene && scene->IsClosing()) return;
  Finish(false);
}

void AdvertisementOverlay::Finish(bool ranItsTime) {
  // Emptied before the call, so a callback hears one outcome: the Finish(false) from OnDestroy
  // after a full run cannot reach it again.
  auto finished = std::exchange(_finished, nullptr);
  if (finished) finished(ranItsTime);
}

}  // namespace sdk
