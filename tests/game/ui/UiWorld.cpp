/*
 * Builds a headless UI scene for one test, drives it frame by frame, and takes it down again. The
 * constructor resets process-wide state, registers components, points the resource roots at a
 * temporary folder plus the two content folders, then creates the scene, the managers and the
 * canvas nodes, in that order. Tests write templates into the temporary folder, then push pointer
 * events or run frames and look at the result. Taps are given in canvas units and turned into
 * screen pixels; CanvasPointOf makes the opposite conversion.
 */
#include "tests/game/ui/UiWorld.h"

#include <atomic>
#include <fstream>

#include <unistd.h>

#include "game/platform/AudioQuaroManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/shell/GameStart.h"
#include "game/shell/ShellComponents.h"
#include "game/tables/TableQuaroManager.h"
#include "game/ui/GameUiComponents.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/UIUtil.h"
#include "game/ui/Widgets.h"
#include "runtime/app/WindowHost.h"
#include "runtime/assets/Resources.h"
#include "runtime/core/Core.h"
#include "runtime/input/Input.h"
#include "runtime/render/RenderComponents.h"
#include "runtime/render/Screen.h"
#include "runtime/services/CurrencyFormat.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiComponents.h"
#include "tests/support/ProfileAccess.h"
#include "game/shell/GameContext.h"

namespace uitest {
namespace fs = std::filesystem;

namespace {
runtime::GameObject* UiNode(const char* name, runtime::GameObject* parent, glm::vec2 size, bool stretch = false) {
  auto* go = runtime::GameObject::Create(name);
  go->transform().SetParent(&parent->transform(), false);
  auto& rt = go->AddComponent<runtime::RectTransform>();
  // A stretched node ignores size: anchors at the parent's two corners with a zero size delta give
  // it exactly the parent's rect.
  if (stretch) {
    rt.SetAnchors({0, 0}, {1, 1});
    rt.SetSizeDelta({0, 0});
  } else {
    rt.SetSizeDelta(size);
  }
  return go;
}
}  // namespace

std::string UiWorld::GeneratedContent() { return QUARO_TEST_GENERATED_CONTENT_DIR; }
std::string UiWorld::SourceContent() { return QUARO_TEST_CONTENT_DIR; }

UiWorld::UiWorld(const std::string& language, const std::string& country) {
  // The process id keeps parallel test processes apart, and the counter keeps worlds within one
  // process apart: the first two worlds of process 1234 use quaro-ui-1234-0 and quaro-ui-1234-1.
  static std::atomic<int> serial{0};
  _content = fs::temp_directory_path() /
             ("quaro-ui-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  fs::create_directories(_content);

  // A game context of its own: fresh managers, the record's store in memory, no server.
  _context = std::make_unique<GameContext>(GameContext::NullBackEnds());
  // These caches and the input state are static and outlive a world, so what an earlier test left
  // there must go before anything is built.
  UIUtil::ResetCaches();
  runtime::CurrencyFormat::ClearCache();
  runtime::Input::Reset();
  runtime::Screen::SetSize(540, 960);
  runtime::RegisterCoreComponents();
  runtime::RegisterRenderComponents();
  runtime::RegisterUiComponents();
  RegisterShellComponents();
  RegisterGameUiComponents();

  // The old roots go first, so no file of an earlier world can be found. Refresh comes after the
  // last root is added.
  runtime::Resources::ClearRoots();
  runtime::Resources::AddRoot(_content.string());
  runtime::Resources::AddRoot(SourceContent());
  runtime::Resources::AddRoot(GeneratedContent());
  runtime::Resources::Refresh();

  _scene = std::make_unique<runtime::Scene>();
  runtime::AddHeadlessSystems(*_scene);

  // Cleared before the component is added, so a start-up hook set by earlier code is gone by the
  // time GameStart exists.
  GameStart::SetStartUp(nullptr);
  runtime::GameObject::Create("GameStart")->AddComponent<GameStart>();
  runtime::GameObject::Create("Audios");

  auto& users = UserQuaroManager::Instance();
  ProfileTestAccess::Slot() = std::make_unique<UserData>();
  users.Language = language;
  users.CountryCode = country;
  users.CountryLanguageCode = language + "-" + country;
  // The source is a function that reads Language at each call, so a test that changes the language
  // later is heard. It captures nothing of this world.
  TextLanguage::SetSource([] { return UserQuaroManager::Instance().Language; });
  TableQuaroManager::Instance().Init();
  AudioQuaroManager::Instance().Init();

  runtime::GameObject* root = runtime::GameObject::Create("UIRoot");
  _panelCanvas = runtime::GameObject::Create("PanelCanvas");
  _panelCanvas->transform().SetParent(&root->transform(), false);
  _panelCanvas->AddComponent<runtime::Canvas>().sortingOrder = 10;
  _topCanvas = runtime::GameObject::Create("TopCanvas");
  _topCanvas->transform().SetParent(&root->transform(), false);
  // A higher order than the panel canvas, which puts the mask and the tips above the panels.
  _topCanvas->AddComponent<runtime::Canvas>().sortingOrder = 20;

  runtime::GameObject* tipTemplate = UiNode("Tip", _topCanvas, {600, 120});
  auto& tip = tipTemplate->AddComponent<Tip>();
  runtime::GameObject* tipText = UiNode("Text", tipTemplate, {600, 120});
  tip.Text = runtime::Ref<runtime::Text>(&tipText->AddComponent<runtime::Text>());
  tipTemplate->SetActive(false);

  _mask = UiNode("Mask", _topCanvas, {}, true);
  // Fully transparent: the mask covers the canvas without changing what is seen.
  _mask->AddComponent<runtime::Image>().color = glm::vec4(0, 0, 0, 0);
  runtime::GameObject* maskTip = UiNode("Tip", _mask, {600, 160});
  maskTip->AddComponent<runtime::Image>();
  UiNode("Text", maskTip, {600, 160})->AddComponent<runtime::Text>();
  maskTip->SetActive(false);
  _mask->SetActive(false);

  auto& ui = root->AddComponent<UIQuaroManager>();
  ui.PanelCanvas = runtime::Ref<runtime::GameObject>(_panelCanvas);
  ui.TopCanvas = runtime::Ref<runtime::GameObject>(_topCanvas);
  ui.Mask = runtime::Ref<runtime::GameObject>(_mask);
  ui.Tip = runtime::Ref<Tip>(&tip);
  // The references above are all set before this first frame runs.
  Frames(1);
}

UiWorld::~UiWorld() {
  // Tweens end before the objects they may move, and the scene ends before the context, so
  // components can still reach their managers while they are destroyed.
  runtime::Tweens::KillAll();
  _scene.reset();
  runtime::Input::Reset();
  _context.reset();
  UIUtil::ResetCaches();
  runtime::Resources::ClearRoots();
  std::error_code ec;
  // The error code overload reports failure without throwing, which matters in a destructor.
  fs::remove_all(_content, ec);
}

UIQuaroManager& UiWorld::ui() { return *UIQuaroManager::Instance(); }

void UiWorld::AddTemplate(const std::string& path, const std::string& json) {
  fs::path file = _content / (path + ".json");
  fs::create_directories(file.parent_path());
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // Refresh looks.
  std::ofstream(file) << json;
  runtime::Resources::Refresh();
}

// className serves as file name, root name and component type at once, so a component must be
// registered under that name before the template is instantiated. The main text starts with a
// comma because it is spliced in after the components array.
void UiWorld::AddPanel(const std::string& className, bool withMain) {
  std::string main = withMain ? R"(, "children": [ { "name": "main", "components": [ { "type": "RectTransform",
      "sizeDelta": [800, 600] } ], "children": [ { "name": "Btn", "components": [ { "type": "RectTransform",
      "sizeDelta": [300, 150] }, { "type": "Image" }, { "type": "Button" } ] } ] } ])"
                              : "";
  AddTemplate("Prefab/Panels/" + className, R"({ "name": ")" + className + R"(", "components": [
      { "type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
      { "type": "Image", "color": "#ffffff80" }, { "type": ")" + className + R"(" } ])" + main + " }");
}

void UiWorld::Frames(int count) {
  for (int i = 0; i < count; ++i) _scene->RunFrame(0.02f);
}

// Rounds to the nearest frame of 0.02 s: 0.25 s is 12.5 frames and runs 13, while 0.005 s runs
// none.
void UiWorld::Seconds(float seconds) { Frames(static_cast<int>(seconds * 50.0f + 0.5f)); }

// The 1080 x 1920 canvas is shown at half size around the screen centre: canvas point (100, -200)
// becomes pixel (320, 380).
glm::vec2 UiWorld::ScreenOf(glm::vec2 canvasPoint) { return glm::vec2(270, 480) + canvasPoint * 0.5f; }

void UiWorld::Tap(glm::vec2 canvasPoint) {
  runtime::Input::PushPointer(runtime::PointerPhase::Down, ScreenOf(canvasPoint));
  runtime::Input::PushPointer(runtime::PointerPhase::Up, ScreenOf(canvasPoint));
  Frames(1);
}

void UiWorld::TapNode(const runtime::GameObject& node) { Tap(CanvasPointOf(node)); }

int UiWorld::SoundsPlayed(const std::string& name) const {
  int n = 0;
  runtime::Transform* audios = AudioQuaroManager::Instance().audiosTransform.Get();
  for (int i = 0; audios && i < audios->childCount(); ++i) {
    const runtime::GameObject& child = audios->GetChild(i)->gameObject();
    // Adds one for a true condition. Objects already marked for destruction are left out, and a
    // missing audio parent gives 0.
    n += child.name() == "audio-" + name && !child.IsDestroyPending();
  }
  return n;
}

glm::vec2 CanvasPointOf(const runtime::GameObject& node) {
  // Brings the layout up to date first, so changes made since the last frame show in the corners.
  runtime::Canvas::ForceUpdateCanvases();
  const auto* rt = node.GetComponent<runtime::RectTransform>();
  if (!rt) return {0, 0};
  auto c = rt->GetWorldCorners();
  // The midpoint of two opposite corners is the centre of the rect wherever the pivot lies.
  glm::vec3 centre = (c[0] + c[2]) * 0.5f;
  // An overlay canvas: world positions are screen pixels.
  return (glm::vec2(centre.x, centre.y) - glm::vec2(270, 480)) * 2.0f;
}

}  // namespace uitest
