#pragma once
// The settings panel (sound and vibration switches, the way to the replay screen), the rating
// panel with its stars, and the first-play guide.
#include <cstdint>
#include <vector>

#include "game/ui/BasePanel.h"
#include "runtime/core/Ref.h"

namespace runtime {
class Button;
class GameObject;
class Text;
}  // namespace runtime

class SettingQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "SettingQuaroPanel";
  runtime::Ref<runtime::Button> CloseBtn, ReplayBtn, AudioSwitchBtn, VibrateSwitchBtn;
  runtime::Ref<runtime::GameObject> AudioOpenIcon, VibrateOpenIcon;
  runtime::Ref<runtime::Text> Id, Level;

  void PanelInit() override;
  void PanelRefresh() override;
  void ReplayCall();
  void AudioSwitchCall();
  void VibrateSwitchCall();
  void SetButton();
  void Reflect(runtime::Fields& f) override;
};

class AppraiseQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "AppraiseQuaroPanel";
  std::vector<runtime::Ref<runtime::Button>> StarsBtn;
  runtime::Ref<runtime::Button> CloseBtn, SureBtn;

  void PanelInit() override;
  void PanelRefresh() override;
  // Selects star `count` (0-based; -1: none).
  void ClickStar(int32_t count);
  void SetSureBtn();
  void SureCall();
  int32_t StarCount() const { return _starCount; }
  void Reflect(runtime::Fields& f) override;

private:
  int32_t _starCount = -1;
};

class GuideQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "GuideQuaroPanel";
  runtime::Ref<runtime::Button> Start;

  void PanelInit() override;
  void ClickCall();
  void Reflect(runtime::Fields& f) override;
  // Its full-screen sheet only holds the pointer: the street below stays as bright as in play.
  bool IsChangeAlpha() const override { return false; }
};
