#pragma once
// The screens that close a stage of play: the level-up screen with its bar towards the next skin,
// the level-failed screen whose continue restarts the run, and the replay screen.
#include <cstdint>

#include "game/ui/BasePanel.h"
#include "runtime/core/Ref.h"
#include "runtime/tween/Tween.h"

namespace runtime {
class Button;
class GameObject;
class Image;
class Slider;
class Text;
}  // namespace runtime
class UnlockInfo;

class PassLevelSuccessQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "PassLevelSuccessQuaroPanel";
  // The bar's marker: local x = value x 718 - 338.
  static constexpr float kBarLength = 718.0f;
  static constexpr float kBarStart = -338.0f;

  runtime::Ref<runtime::GameObject> Title;
  runtime::Ref<runtime::Text> UnlockTitle, Level, Name;
  runtime::Ref<runtime::Button> ContinueBtn, UnlockBtn;
  runtime::Ref<runtime::GameObject> UnlockNew, CurrentTarget, NextTarget, CurrentPos, Go1, Go2;
  runtime::Ref<runtime::Slider> LevelJinDu;
  runtime::Ref<runtime::Image> Icon;

  void PanelInit() override;
  void PanelRefresh() override;
  void PanelHide() override;
  void RefreshLevelJinDu();
  void RefreshTarget(runtime::GameObject* target, const UnlockInfo* unlockInfo, bool isUnlock);
  void RefreshUI(bool isUnlock);
  void Continue();
  void Reflect(runtime::Fields& f) override;

  // Where the bar runs this time (for tests and the tour).
  float BarFrom() const { return _from; }
  float BarTo() const { return _to; }

private:
  runtime::Tween _tweener;
  runtime::Tween _bar;
  float _from = 0, _to = 0;
};

class PassLevelFailQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "PassLevelFailQuaroPanel";
  runtime::Ref<runtime::Button> ContinueBtn;
  runtime::Ref<runtime::Text> GoldCount, Level;
  runtime::Ref<runtime::Image> GoldImage;

  void PanelInit() override;
  void PanelRefresh() override;
  void ContinueCall();
  void SetGoldImage();
  void Reflect(runtime::Fields& f) override;
};

class ReplayQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "ReplayQuaroPanel";
  runtime::Ref<runtime::Button> ContinueBtn, ReplayBtn, CloseBtn;

  void PanelInit() override;
  void ContinueCall();
  void ReplayCall();
  void Reflect(runtime::Fields& f) override;
};
