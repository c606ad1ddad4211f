/*
 * Keeps the registry of open panels and drives the overlays shared above them. ShowPanel
 * instantiates a template, registers it, then runs PanelInit and PanelRefresh; HidePanel runs the
 * hide callback, destroys the object and drops the entry. Back finds the topmost registered panel
 * by sibling order and presses its close button, so a back key takes the same path as a tap. The
 * mask is a counter of requests, and timed work goes through TimeUtil with Ref captures that are
 * tested before use.
 */
#include "game/ui/UIQuaroManager.h"

#include "game/base/TimeUtil.h"
#include "game/platform/ResourceQuaroManager.h"
#include "game/tables/TableQuaroManager.h"
#include "game/tables/TextTable.h"
#include "game/ui/TextFormat.h"
#include "game/ui/Widgets.h"
#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Instantiate.h"
#include "runtime/core/Log.h"
#include "runtime/core/Transform.h"
#include "runtime/input/Input.h"
#include "runtime/render/LanguageFonts.h"
#include "runtime/render/TextEngine.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/LayoutMirror.h"
#include "runtime/ui/Text.h"

void UIQuaroManager::Init() {
  if (auto* box = MessageQuaroPanel.Get()) box->Init();
  else runtime::Log::Error("UIQuaroManager: the scene has no message box");
  ApplyLanguage();
}

// From the first frame on, texts are drawn with the faces of the language the game shows them in
// (Chinese until the player's country is known, then the country's language).
void UIQuaroManager::OnAwake() {
  // A function is handed over instead of a language, so the text engine can ask again after the
  // player's country becomes known.
  runtime::TextEngine::SetLanguageSource([] { return TextLanguage::Current(); });
}

// Stores the direction before touching any screen, because ShowPanel reads _rightToLeft for panels
// opened later. Calling it again after a language change lays out the message box, the loading
// screen and the registered panels anew.
void UIQuaroManager::ApplyLanguage() {
  const std::string language = TextLanguage::Current();
  _rightToLeft = runtime::IsRightToLeftLanguage(language);
  if (auto* box = MessageQuaroPanel.Get()) runtime::SetLayoutRightToLeft(box->gameObject(), _rightToLeft);
  if (auto* loading = LoadingPanel.Get()) runtime::SetLayoutRightToLeft(loading->gameObject(), _rightToLeft);
  for (auto& [name, panel] : Panels)
    if (BasePanel* p = panel.Get()) runtime::SetLayoutRightToLeft(p->gameObject(), _rightToLeft);
}

namespace {
// Depth-first search in child order: the first active, interactable "CloseBtn" wins. Inactive
// branches are skipped whole, and a "CloseBtn" that cannot be pressed is still searched for one
// below it.
runtime::Button* CloseButtonUnder(runtime::Transform& t) {
  for (runtime::Transform* child : t.Children()) {
    if (!child->gameObject().activeSelf()) continue;
    if (child->gameObject().name() == "CloseBtn")
      if (auto* button = child->gameObject().GetComponent<runtime::Button>(); button && button->IsInteractable())
        return button;
    if (runtime::Button* found = CloseButtonUnder(*child)) return found;
  }
  return nullptr;
}
}  // namespace

void UIQuaroManager::Update() {
  if (runtime::Input::GetKeyDown(runtime::Key::Escape)) Back();
}

// Returns true only when a close button was pressed. False covers both a blocked key and a screen
// that has no button to offer.
bool UIQuaroManager::Back() {
  if (_showMaskCount > 0 || runtime::Input::textInputWanted()) return false;
  if (auto* box = MessageQuaroPanel.Get(); box && box->gameObject().activeInHierarchy()) return false;
  runtime::GameObject* layer = PanelCanvas.Get();
  if (!layer) return false;
  const auto& children = layer->transform().Children();
  // ShowPanel puts each new panel last among its siblings, so walking backwards meets the newest
  // one first. Hidden nodes, nodes being destroyed and nodes without a registered panel are passed
  // over and do not stop the search.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    runtime::GameObject& node = (*it)->gameObject();
    if (!node.activeSelf() || node.IsDestroyPending()) continue;
    auto* panel = node.GetComponent<BasePanel>();
    if (!panel || !IsOpen(panel->PanelName)) continue;
    // Only the screen on top answers; one without a close button keeps the key to itself.
    runtime::Button* close = CloseButtonUnder(node.transform());
    if (!close) return false;
    close->Press();
    return true;
  }
  return false;
}

bool UIQuaroManager::IsOpen(std::string_view key) const { return Panels.find(key) != Panels.end(); }

// Can return null without logging: the key is still registered, but the component behind the Ref
// is gone.
BasePanel* UIQuaroManager::GetPanel(std::string_view key) const {
  auto it = Panels.find(key);
  if (it == Panels.end()) {
    runtime::Log::Error("panel not exist :" + std::string(key));
    return nullptr;
  }
  return it->second.Get();
}

void UIQuaroManager::RefreshPanel(std::string_view key) {
  auto it = Panels.find(key);
  if (it == Panels.end()) {
    runtime::Log::Error("panel not exist :" + std::string(key));
    return;
  }
  if (BasePanel* panel = it->second.Get()) panel->PanelRefresh();
}

// Returns null when the key is already open, the template is missing or it carries no BasePanel.
// The open panel is left as it is in the first case, and `obj` and `hideCallback` are dropped in
// all three.
BasePanel* UIQuaroManager::ShowPanel(std::string_view key, std::any obj, std::function<void()> hideCallback) {
  const std::string name(key);
  if (IsOpen(name)) {
    runtime::Log::Error("panel exist :" + name);
    return nullptr;
  }
  runtime::GameObject* node = ResourceQuaroManager::Instance().InstanceGameObject(kPanelFolder + name);
  if (!node) return nullptr;  // the resource manager said which path it missed
  auto* panel = node->GetComponent<BasePanel>();
  if (!panel) {
    runtime::Log::Error("panel template " + std::string(kPanelFolder) + name + " has no panel component");
    // The instance already exists at this point, so it has to be destroyed or it would stay behind
    // unregistered.
    runtime::Destroy(node);
    return nullptr;
  }
  if (auto* layer = PanelCanvas.Get()) node->transform().SetParent(&layer->transform(), false);
  else runtime::Log::Error("UIQuaroManager: no panel canvas; " + name + " opens at the scene root");
  node->transform().SetAsLastSibling();
  runtime::SetLayoutRightToLeft(*node, _rightToLeft);
  if (!node->activeSelf()) node->SetActive(true);

  // Registration and the three fields come before PanelInit, since a panel that closes itself
  // there needs its key in Panels and its HideAction in place for HidePanel to work.
  Panels[name] = runtime::Ref<BasePanel>(panel);
  panel->PanelName = name;
  panel->Obj = std::move(obj);
  panel->HideAction = std::move(hideCallback);
  runtime::Ref<BasePanel> alive(panel);
  panel->PanelInit();
  // A panel may close itself while it opens (its data said there is nothing to show).
  if (alive && IsOpen(name)) panel->PanelRefresh();
  return alive.Get();
}

void UIQuaroManager::HidePanel(std::string_view panelName) {
  auto it = Panels.find(panelName);
  if (it == Panels.end()) {
    runtime::Log::Error("panel not exist :" + std::string(panelName));
    return;
  }
  // A copy of the Ref, because the callback may erase the map entry and leave the iterator
  // invalid.
  runtime::Ref<BasePanel> panel = it->second;
  // The hide callback runs while the panel is still registered and still on screen.
  if (BasePanel* p = panel.Get()) p->PanelHide();
  // The callback may have closed it already (a second close from inside it).
  it = Panels.find(panelName);
  // The key alone is not enough: the callback may have closed this panel and opened a fresh one of
  // the same class, which must survive. Comparing the Refs tells the two apart.
  if (it == Panels.end() || !(it->second == panel)) return;
  if (BasePanel* p = panel.Get()) runtime::Destroy(&p->gameObject());
  // Erasing by iterator avoids reading `panelName` after Destroy; PanelClose passes the panel's
  // own PanelName string. The entry also goes when the component was already dead, so the class
  // can be opened again.
  Panels.erase(it);
}

void UIQuaroManager::ShowPopTip(const std::string& str) {
  ::Tip* source = Tip.Get();
  if (!source) {
    runtime::Log::Error("UIQuaroManager: no pop tip template in the scene");
    return;
  }
  runtime::Transform* parent = TopCanvas ? &TopCanvas->transform() : nullptr;
  runtime::GameObject* node = runtime::Instantiate(source->gameObject(), parent, false);
  if (!node) return;
  if (!node->activeSelf()) node->SetActive(true);
  if (auto* tip = node->GetComponent<::Tip>()) tip->SetText(str);
  // The tip may disappear before its second is up, for instance with its canvas, so the timer
  // holds a Ref and tests it.
  runtime::Ref<runtime::GameObject> alive(node);
  TimeUtil::Instance().DelayCallback(kPopTipLife, [alive] {
    if (alive) runtime::Destroy(alive.Get());
  });
}

void UIQuaroManager::ShowPopTip(int32_t id, const std::vector<std::string>& param) {
  ShowPopTip(TextFormat::Text(id, param));
}

// Overlapping requests are counted. A click raises the mask for 0.2 s (count 1) and its action
// raises it with -1 (count 2); the timer brings the count to 1 and the mask stays up until the
// caller's release makes it 0.
void UIQuaroManager::SetMask(bool isTrue, float hideTime, const std::string& tipStr) {
  runtime::GameObject* mask = Mask.Get();
  runtime::Transform* tip = mask ? mask->transform().Find("Tip") : nullptr;
  if (tip) tip->gameObject().SetActive(!tipStr.empty());
  if (isTrue) {
    ++_showMaskCount;
    if (tip)
      if (runtime::Transform* text = tip->Find("Text"))
        if (auto* label = text->gameObject().GetComponent<runtime::Text>()) label->text = tipStr;
    if (mask) mask->SetActive(true);
    // Each timed raise schedules exactly one release. Zero or a negative time schedules none, and
    // the release passes -1 merely to fill the argument.
    if (hideTime > 0) {
      runtime::Ref<UIQuaroManager> self(this);
      TimeUtil::Instance().DelayCallback(hideTime, [self] {
        if (self) self->SetMask(false, -1, "");
      });
    }
    return;
  }
  --_showMaskCount;
  if (_showMaskCount <= 0) {
    // A surplus release is absorbed here; a negative count would make the next raise end at 0
    // while the mask is showing, and Back would no longer be blocked.
    _showMaskCount = 0;
    if (mask) mask->SetActive(false);
  }
}

void UIQuaroManager::SetLoadingPanel(bool isTrue) {
  if (auto* loading = LoadingPanel.Get()) loading->SetState(isTrue);
  else runtime::Log::Error("UIQuaroManager: the scene has no loading screen");
}

// The queue is read when the timer fires, so actions added during the delay run too. The list is
// moved to a local first, because an action that appends to ActionList would otherwise invalidate
// the loop over it.
void UIQuaroManager::CallListAction(float delay) {
  runtime::Ref<UIQuaroManager> self(this);
  TimeUtil::Instance().DelayCallback(delay, [self] {
    if (!self) return;
    // Actions may queue new ones; those wait for the next call.
    auto actions = std::move(self->ActionList);
    // A moved-from vector is valid but its contents are unspecified, hence the explicit clear.
    self->ActionList.clear();
    for (auto& action : actions)
      if (action) action();
  });
}

// Lists the references set in the scene. Panels, MainQuaroPanel and ActionList are filled while
// the game runs and are left out.
void UIQuaroManager::Reflect(runtime::Fields& f) {
  f("GameCanvas", GameCanvas);
  f("PanelCanvas", PanelCanvas);
  f("TopCanvas", TopCanvas);
  f("Mask", Mask);
  f("LoadingPanel", LoadingPanel);
  f("MessageQuaroPanel", MessageQuaroPanel);
  f("Tip", Tip);
}

// Forgets the panels without running PanelHide, so no hide callback fires from here.
void UIQuaroManager::OnDestroy() { Panels.clear(); }
