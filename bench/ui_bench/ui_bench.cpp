// The UI's cost on a frame where nothing changes. A HUD-sized tree (one overlay canvas, a dozen
// panels, each nested six deep, with images and buttons on every level) on the headless systems;
// frames with the canvas on and with it off (the floor: the rest of an empty frame) alternate in
// one run and their medians are compared. Also counts the heap allocations of a frame with the
// canvas and without it: the UI should add none. Last line: "ui idle frame ratio: X.XX".
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "runtime/app/WindowHost.h"
#include "runtime/core/Core.h"
#include "runtime/render/Screen.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UiComponents.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

runtime::GameObject* Node(runtime::Scene& scene, const char* name, runtime::GameObject* parent, glm::vec2 anchorMin,
                          glm::vec2 anchorMax, glm::vec2 size) {
  runtime::GameObject* go = scene.CreateGameObject(name, parent);
  auto& rt = runtime::EnsureRectTransform(*go);
  rt.SetAnchors(anchorMin, anchorMax);
  rt.SetSizeDelta(size);
  rt.SetAnchoredPosition({4.0f, -6.0f});
  return go;
}

}  // namespace

int main() {
  runtime::RegisterCoreComponents();
  runtime::RegisterUiComponents();
  runtime::Log::SetDevMode(false);
  runtime::Screen::SetSize(540, 960);
  runtime::Scene scene;
  runtime::AddHeadlessSystems(scene);

  runtime::GameObject* root = runtime::GameObject::Create("HudCanvas");
  auto& canvas = root->AddComponent<runtime::Canvas>();
  int nodes = 1;
  for (int p = 0; p < 12; ++p) {
    runtime::GameObject* parent = Node(scene, "panel", root, {0.0f, 0.0f}, {1.0f, 1.0f}, {-40.0f, -40.0f});
    parent->AddComponent<runtime::Image>();
    ++nodes;
    for (int depth = 0; depth < 6; ++depth) {
      for (int k = 0; k < 3; ++k) {
        runtime::GameObject* leaf = Node(scene, "item", parent, {0.1f * k, 0.2f}, {0.1f * k + 0.3f, 0.8f}, {0, 0});
        leaf->AddComponent<runtime::Image>();
        if (k == 1) leaf->AddComponent<runtime::Button>();
        ++nodes;
      }
      parent = Node(scene, "group", parent, {0.05f, 0.05f}, {0.95f, 0.95f}, {-8.0f, -8.0f});
      ++nodes;
    }
  }

  for (int f = 0; f < 100; ++f) scene.RunFrame(1.0f / 60.0f);  // everything awake and placed
  std::vector<double> withUi, floor;
  long idleAllocations = 0, floorAllocations = 0;
  const int frames = 3000;
  for (int f = 0; f < frames; ++f) {
    const bool on = f % 2 == 0;
    if (canvas.enabled() != on) canvas.SetEnabled(on);
    if (on) scene.RunFrame(1.0f / 60.0f);  // the first frame after switching on is not counted
    const long before = g_allocations.load(std::memory_order_relaxed);
    const auto t0 = Clock::now();
    scene.RunFrame(1.0f / 60.0f);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    (on ? idleAllocations : floorAllocations) += g_allocations.load(std::memory_order_relaxed) - before;
    (on ? withUi : floor).push_back(us);
  }
  const double ui = Median(withUi), empty = Median(floor);
  std::printf("%d ui nodes: idle frame median %.2f us, without the canvas %.2f us\n", nodes, ui, empty);
  std::printf("heap allocations per idle frame: %.2f, without the canvas %.2f\n",
              static_cast<double>(idleAllocations) / (frames / 2), static_cast<double>(floorAllocations) / (frames / 2));
  std::printf("ui idle frame ratio: %.2f\n", empty > 0 ? ui / empty : 0);
  return 0;
}
