/*
 * Drives a loading bar that moves with time alone and a message box whose OK button slows repeated
 * retries. Both are switched on and off through their nodes and advance in Update. The loading bar
 * keeps its position in the slider itself, while the message box works from game-time stamps that
 * link one message to the next. Callbacks hold a Ref and check it before touching the screen.
 */
#include "game/screens/PermanentScreens.h"

#include <algorithm>
#include <cmath>

#include "game/profile/UserQuaroManager.h"
#include "game/platform/ResourceQuaroManager.h"
#include "game/platform/SdkManager.h"
#include "game/base/TimeUtil.h"
#include "game/tables/TableQuaroManager.h"
#include "game/tables/TextTable.h"
#include "game/ui/TextFormat.h"
#include "game/ui/Widgets.h"
#include "game/ui/UIUtil.h"
#include "runtime/core/Fields.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Time.h"
#include "runtime/services/CurrencyFormat.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"

std::string LoadingPanel::Percent(float bar) {
  // The player's digit grouping once the country is known; the invariant form before.
  const std::string& code = UserQuaroManager::Instance().CountryLanguageCode;
  auto text = runtime::CurrencyFormat::FormatNumber(bar * 100.0f, code);
  if (!text) text = runtime::CurrencyFormat::FormatNumber(bar * 100.0f, "");
  return text.value_or("") + "%";
}

void LoadingPanel::SetBar(float value) {
  if (auto* slider = Slider.Get()) slider->SetValue(value);
}

void LoadingPanel::SetState(bool isShow) {
  _isShowLoading = isShow;
  // Showing restarts the bar at zero. Hiding fills it and clears _isShowLoading first, which stops
  // Update from pulling it back to the creep limit during the delay.
  if (isShow) {
    SetBar(0);
    gameObject().SetActive(true);
    return;
  }
  SetBar(1);
  if (auto* label = JinDu.Get()) label->text = Percent(1);
  runtime::Ref<LoadingPanel> self(this);
  TimeUtil::Instance().DelayCallback(kHideDelay, [self] {
    // Shown again meanwhile: it stays.
    if (self && !self->_isShowLoading) self->gameObject().SetActive(false);
  });
}

void LoadingPanel::Start() {
  if (auto* tip = GoogleTip.Get()) tip->SetActive(!SdkManager::IsIOS);
  if (auto* logo = Logo.Get()) {
    if (auto sprite = ResourceQuaroManager::Instance().GetSprite(std::string("Atlas/Loading/logo_") + SdkManager::Platform)) {
      logo->SetSprite(sprite);
      logo->SetNativeSize();
    }
  }
}

void LoadingPanel::RefreshTexts() {
  if (!TableQuaroManager::Instance().TextTable) return;
  const std::string language = TextLanguage::Current();
  // Update calls this each frame, so the labels are rewritten only when the language differs from
  // the last one written. Inactive labels are included, so they are right when switched on later.
  if (language == _textLanguage) return;
  _textLanguage = language;
  for (TextUtil* label : gameObject().GetComponentsInChildren<TextUtil>(true)) label->Refresh();
}

void LoadingPanel::Update() {
  if (!_isShowLoading || !gameObject().activeInHierarchy()) return;
  // The screen is up before the tables load and before the country is known.
  RefreshTexts();
  auto* slider = Slider.Get();
  if (!slider) return;
  // The bar gains one unit per second: at 0.85 a frame of 0.1 s would give 0.95, which is cut to
  // 0.9.
  float bar = std::min(slider->value() + runtime::Time::deltaTime(), kCreepLimit);
  slider->SetValue(bar);
  if (auto* label = JinDu.Get()) label->text = Percent(slider->value());
}

void LoadingPanel::Reflect(runtime::Fields& f) {
  f("Slider", Slider);
  f("Logo", Logo);
  f("GoogleTip", GoogleTip);
  f("JinDu", JinDu);
}

void MessageQuaroPanel::Init() {
  runtime::Ref<MessageQuaroPanel> self(this);
  UIUtil::AddListener(Ok.Get(), [self] {
    if (self) self->OkCallback();
  });
}

double MessageQuaroPanel::WaitFor(int repeats) {
  if (repeats <= 0) return 0;
  // Repeats 1 to 4 wait 2, 4, 8 and 16 s; the fifth would be 32 and is cut to 30. Capping the
  // exponent at 16 keeps the power small however long the row gets.
  return std::min(kLongestWait, kFirstWait * std::pow(2.0, std::min(repeats - 1, 16)));
}

void MessageQuaroPanel::ShowMessage(int id, std::function<void()> callback, const std::string&) {
  if (auto* tip = Tip.Get()) tip->text = TextFormat::Text(id);
  OkCallbackAction = std::move(callback);
  const double now = runtime::Time::timeAsDouble();
  // The gap is measured from the last OK to this message. At 60 s or less the row grows; a longer
  // gap, or no OK yet, starts it again at 0.
  const bool again = _lastOkAt >= 0 && now - _lastOkAt <= kCalmSeconds;
  _repeats = again ? _repeats + 1 : 0;
  _readyAt = now + WaitFor(_repeats);
  gameObject().SetActive(true);
  ShowWait();
}

double MessageQuaroPanel::WaitLeft() const { return std::max(0.0, _readyAt - runtime::Time::timeAsDouble()); }

void MessageQuaroPanel::ShowWait() {
  const double left = WaitLeft();
  // Rounding up keeps the count at 1 until the wait ends. The tiny subtraction stops a rounding
  // error from showing 3 for a wait of 2 s.
  const int seconds = left > 0 ? static_cast<int>(std::ceil(left - 1e-9)) : 0;
  if (auto* ok = Ok.Get()) ok->interactable = seconds == 0;
  // The caption is rebuilt only when the whole second changes. _shownSeconds starts at -1, so the
  // first call gets past this check even with no wait.
  if (seconds == _shownSeconds) return;
  _shownSeconds = seconds;
  runtime::Text* caption = Ok ? Ok->gameObject().GetComponentInChildren<runtime::Text>(true) : nullptr;
  if (!caption) return;
  const std::string ok = TextFormat::Text(kOkTextId);
  caption->text = seconds > 0 ? ok + " (" + std::to_string(seconds) + ")" : ok;
}

void MessageQuaroPanel::Update() { ShowWait(); }

void MessageQuaroPanel::Hide() {
  gameObject().SetActive(false);
  _readyAt = 0;
  // Takes back the step ShowMessage added for this message. _lastOkAt stays as it was, because
  // nothing was answered.
  if (_repeats > 0) --_repeats;
}

void MessageQuaroPanel::OkCallback() {
  if (WaitLeft() > 0) return;
  gameObject().SetActive(false);
  // Stamped before the action runs, because an action that shows the next message at once makes
  // ShowMessage read this time.
  _lastOkAt = runtime::Time::timeAsDouble();
  if (OkCallbackAction) {
    auto action = OkCallbackAction;  // it may show the next message, replacing itself
    action();
  }
}

void MessageQuaroPanel::Reflect(runtime::Fields& f) {
  f("Tip", Tip);
  f("Ok", Ok);
}
