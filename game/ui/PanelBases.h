#pragma once
// The screens the panel manager and the UI helpers reach without knowing the screens themselves:
// the loading screen, the message box and the main HUD are built one layer up, and derive from
// these.
#include <functional>
#include <string>

#include "game/net/IMessageBox.h"
#include "game/ui/BasePanel.h"
#include "runtime/core/Component.h"
#include "runtime/core/Ref.h"

namespace runtime {
class Image;
}

// The permanent loading screen.
class LoadingPanelBase : public runtime::Component {
public:
  virtual void SetState(bool isShow) = 0;
};

// The permanent message box with its one OK button.
class MessagePanelBase : public runtime::Component, public IMessageBox {
public:
  // Wires the OK button; once, from UIQuaroManager.Init.
  virtual void Init() = 0;
};

// The main HUD: the cash and coin icons that flying icons land on.
class HudPanelBase : public BasePanel {
public:
  runtime::Ref<runtime::Image> GoldImage;
  runtime::Ref<runtime::Image> CoinImage;
};
