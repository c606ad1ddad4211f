#pragma once
// UIQuaroManager: the UI scene's panel manager. It opens panels by class (at most one open panel
// per class, keyed by the class name, built from "Prefab/Panels/<class>"), refreshes and closes
// them, and owns the shared overlays: the full-screen input mask with its waiting text, the pop
// tips, the loading screen switch and the message box. It also keeps the deferred-action queue one
// screen leaves for another (the level-up screen waiting for the merge reward to be collected).
//
// Every panel class names its key: `static constexpr const char* kPanelName = "SkinPanel";`.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/Singleton.h"
#include "game/ui/BasePanel.h"
#include "game/ui/PanelBases.h"
#include "runtime/core/Ref.h"

namespace runtime {
class GameObject;
}
class Tip;

class UIQuaroManager : public MonoSingleton<UIQuaroManager> {
public:
  static constexpr const char* kPanelFolder = "Prefab/Panels/";

  // Scene references, set in the scene.
  runtime::Ref<runtime::GameObject> GameCanvas;
  runtime::Ref<runtime::GameObject> PanelCanvas;
  runtime::Ref<runtime::GameObject> TopCanvas;
  runtime::Ref<runtime::GameObject> Mask;  // child "Tip" with a child "Text" (a text label)
  runtime::Ref<LoadingPanelBase> LoadingPanel;
  runtime::Ref<MessagePanelBase> MessageQuaroPanel;
  runtime::Ref<::Tip> Tip;  // template of one pop tip

  // The open panels by class name.
  std::map<std::string, runtime::Ref<BasePanel>, std::less<>> Panels;
  // The main HUD, stored by start-up.
  runtime::Ref<HudPanelBase> MainQuaroPanel;
  // Deferred actions; CallListAction runs them in order and empties the queue.
  std::vector<std::function<void()>> ActionList;

  // Start-up: wires the message box and lays the screens out for the player's language.
  void Init();
  // The player's language (TextLanguage) picks the text faces, and an Arabic or Urdu reader gets
  // every screen mirrored: the ones on screen now and each one opened later.
  void ApplyLanguage();
  bool IsRightToLeft() const { return _rightToLeft; }

  template <class T>
  bool IsOpenUIPanel() const {
    return IsOpen(T::kPanelName);
  }
  template <class T>
  T* GetUIPanel() const {
    return dynamic_cast<T*>(GetPanel(T::kPanelName));
  }
  template <class T>
  void RefreshPanel() {
    RefreshPanel(T::kPanelName);
  }
  template <class T>
  T* ShowPanel(std::any obj = {}, std::function<void()> hideCallback = {}) {
    return dynamic_cast<T*>(ShowPanel(T::kPanelName, std::move(obj), std::move(hideCallback)));
  }
  template <class T>
  void HidePanel() {
    HidePanel(std::string_view(T::kPanelName));
  }

  // The same by key.
  bool IsOpen(std::string_view key) const;
  BasePanel* GetPanel(std::string_view key) const;  // logs "panel not exist :" when absent
  void RefreshPanel(std::string_view key);
  BasePanel* ShowPanel(std::string_view key, std::any obj, std::function<void()> hideCallback);
  void HidePanel(std::string_view panelName);

  // One floating tip with this text; it rises and is gone after 1 s.
  void ShowPopTip(const std::string& str);
  // The tip of a text id, used as a format with `param` as its arguments.
  void ShowPopTip(int32_t id, const std::vector<std::string>& param);

  // Raises (isTrue) or releases one request of the input mask. A raise with hideTime > 0 is
  // released by itself after that many seconds; with -1 the caller releases it.
  void SetMask(bool isTrue, float hideTime, const std::string& tipStr);
  int32_t MaskCount() const { return _showMaskCount; }

  void SetLoadingPanel(bool isTrue);
  // After `delay` seconds runs the deferred actions in order and empties the queue.
  void CallListAction(float delay);

  void Reflect(runtime::Fields& f) override;

  // The back key (Escape on the desktop) presses the close button of the screen on top, as a
  // tap on it would; a screen without one waits for its own choice. Nothing happens while the
  // input mask or the message box is up, or while a text field takes the keys.
  bool Back();

  static constexpr float kPopTipLife = 1.0f;

private:
  void OnAwake() override;
  void Update() override;
  void OnDestroy() override;
  bool _rightToLeft = false;
  int32_t _showMaskCount = 0;
};
