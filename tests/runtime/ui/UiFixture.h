#pragma once
// A headless UI world: an overlay canvas of 1080 x 1920 units on a 540 x 960 screen (one canvas
// unit is half a pixel), the null input system and the UI system.
#include <gtest/gtest.h>

#include "runtime/core/Core.h"
#include "runtime/input/Input.h"
#include "runtime/render/RenderComponents.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/Screen.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/UiComponents.h"
#include "runtime/ui/UiSystem.h"

struct UiFixture : ::testing::Test {
  UiFixture() {
    runtime::RegisterRenderComponents();
    runtime::RegisterUiComponents();
    runtime::Screen::SetSize(540, 960);
    runtime::Input::Reset();
    scene.AddSystem<runtime::InputSystem>();
    render = &scene.AddSystem<runtime::RenderSystem>();
    ui = &scene.AddSystem<runtime::UiSystem>(render);
    canvasGo = runtime::GameObject::Create("Canvas");
    canvas = &canvasGo->AddComponent<runtime::Canvas>();
  }
  ~UiFixture() override { runtime::Input::Reset(); }

  // A node under `parent` (the canvas by default), centred on its anchor point.
  runtime::RectTransform& Node(const char* name, glm::vec2 pos, glm::vec2 size,
                               runtime::GameObject* parent = nullptr) {
    auto* go = runtime::GameObject::Create(name);
    go->transform().SetParent(&(parent ? parent : canvasGo)->transform(), false);
    auto& rt = go->AddComponent<runtime::RectTransform>();
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(pos);
    return rt;
  }
  runtime::Image& ImageNode(const char* name, glm::vec2 pos, glm::vec2 size, runtime::GameObject* parent = nullptr) {
    return Node(name, pos, size, parent).gameObject().AddComponent<runtime::Image>();
  }
  // Screen pixels of a canvas point (units from the canvas centre).
  static glm::vec2 Screen(glm::vec2 canvasPoint) { return glm::vec2(270, 480) + canvasPoint * 0.5f; }
  void Frame() { scene.RunFrame(0.02f); }
  void Tap(glm::vec2 canvasPoint) {
    runtime::Input::PushPointer(runtime::PointerPhase::Down, Screen(canvasPoint));
    runtime::Input::PushPointer(runtime::PointerPhase::Up, Screen(canvasPoint));
    Frame();
  }

  runtime::Scene scene;
  runtime::RenderSystem* render;
  runtime::UiSystem* ui;
  runtime::GameObject* canvasGo;
  runtime::Canvas* canvas;
};
