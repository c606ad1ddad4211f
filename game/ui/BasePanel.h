#pragma once
// BasePanel: what every screen of the game is. A panel is a template under "Prefab/Panels/" named
// after its class; UIQuaroManager instantiates it, calls PanelInit once and PanelRefresh, and
// destroys it on HidePanel (nothing is kept or reused). The base gives every panel the same open
// and close animation: the root image dims the board behind, the child "main" pops in and out.
#include <any>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/core/Component.h"

class BasePanel : public runtime::Component {
public:
  // Seconds of the pop-in and pop-out of "main".
  static constexpr float kAnimationTime = 0.25f;

  std::string PanelName;  // the registry key, set by ShowPanel
  std::any Obj;           // the argument handed to ShowPanel; each panel reads what it expects
  std::function<void()> HideAction;

  // Whether the panel plays the open/close animation and dims the screen.
  virtual bool PlayAnimator() const { return true; }
  // Whether opening sets the dimmer colour on the root image.
  virtual bool IsChangeAlpha() const { return true; }
  // Once, when the panel opens, before the first refresh: the open animation.
  virtual void PanelInit();
  // Fills the panel from current data; on open and whenever another part of the game asks.
  virtual void PanelRefresh() {}
  // Just before the panel is destroyed: runs HideAction.
  virtual void PanelHide();

  // The close animation, then UIQuaroManager.HidePanel(PanelName).
  void PanelClose();

  // The "main" child that animates, or none.
  runtime::Transform* MainNode() const;

  // The object handed to ShowPanel as a T, or `fallback` when it is none or of another type.
  template <class T>
  T ObjAs(T fallback) const {
    if (const T* v = std::any_cast<T>(&Obj)) return *v;
    return fallback;
  }
};
