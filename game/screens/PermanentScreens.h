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
class MessageQuaroPanel : public MessagePanelBase {
public:
  runtime::Ref<runtime::Text> Tip;
  runtime::Ref<runtime::Button> Ok;
  std::function<void()> OkCallbackAction;

  void Init() override;
  void ShowMessage(int id, std::function<void()> callback, const std::string& extraParam) override;
  void OkCallback();
  void Reflect(runtime::Fields& f) override;
};
