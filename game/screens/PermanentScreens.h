#pragma once
// The two screens that live for the whole launch and are shown by switching their nodes on: the
// loading screen and the message box.
#include <functional>
#include <string>

#include "game/ui/PanelBases.h"
#include "runtime/core/Ref.h"

namespace runtime {
class Button;
class GameObject;
class Image;
class Slider;
class Text;
}  // namespace runtime

// The loading screen. Its bar is not tied to real progress: it creeps to 90 % in 0.9 s and waits
// there until start-up hides the screen, which then shows 100 % for 0.2 s.
class LoadingPanel : public LoadingPanelBase {
public:
  static constexpr float kCreepLimit = 0.9f;
  static constexpr float kHideDelay = 0.2f;

  runtime::Ref<runtime::Slider> Slider;
  runtime::Ref<runtime::Image> Logo;
  runtime::Ref<runtime::GameObject> GoogleTip;
  runtime::Ref<runtime::Text> JinDu;

  void SetState(bool isShow) override;
  bool IsShowLoading() const { return _isShowLoading; }
  // "45.00%": the bar as a percentage with two decimals.
  static std::string Percent(float bar);

  void Start() override;
  void Update() override;
  void Reflect(runtime::Fields& f) override;

private:
  void SetBar(float value);
  void RefreshTexts();
  bool _isShowLoading = false;
  std::string _textLanguage;  // the language its labels were last written in
};

// The message box: one text and one OK button, for retry prompts.
//
// A retry that fails again brings the box back at once, and the server would be asked again as
// fast as the player can press. So when the box comes back within kCalmSeconds of its last OK, the
// OK button waits before it can be pressed (greyed, its caption counting the seconds down: "OK (3)"): first
// kFirstWait seconds, twice as long each time it comes back again, at most kLongestWait. The first
// message, and one after a calm spell, can be answered at once.
class MessageQuaroPanel : public MessagePanelBase {
public:
  static constexpr double kFirstWait = 2.0;
  static constexpr double kLongestWait = 30.0;
  static constexpr double kCalmSeconds = 60.0;
  static constexpr int kOkTextId = 1;  // the OK caption
  // The OK button's wait for the message that comes back the `repeats`-th time in a row (0: the
  // first message).
  static double WaitFor(int repeats);

  runtime::Ref<runtime::Text> Tip;
  runtime::Ref<runtime::Button> Ok;
  std::function<void()> OkCallbackAction;

  void Init() override;
  void ShowMessage(int id, std::function<void()> callback, const std::string& extraParam) override;
  // Hides the box and runs the callback; nothing while the OK button is still waiting.
  void OkCallback();
  // Closes the box unanswered (the screen tour): no callback, and the next message waits as if
  // this one had not been shown.
  void Hide();
  // Game seconds until OK can be pressed (0: now).
  double WaitLeft() const;
  void Update() override;
  void Reflect(runtime::Fields& f) override;

private:
  void ShowWait();
  int _repeats = 0;
  double _lastOkAt = -1;   // game time of the last OK; < 0: none yet
  double _readyAt = 0;
  int _shownSeconds = -1;  // the count the caption shows (0: the plain caption)
};
