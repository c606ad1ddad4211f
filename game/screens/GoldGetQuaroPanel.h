#pragma once
// GoldGetQuaroPanel: the withdrawal screen. It lists the server's cash tiers and 2048-car tiers;
// the tier switched on shows the first requirement the player has not met, with a progress bar.
// The server decides the withdrawal itself; refused, the screen names the requirement it shows.
#include <memory>
#include <vector>

#include "game/ui/BasePanel.h"
#include "runtime/core/Ref.h"

namespace runtime {
class Button;
class Slider;
class Text;
class Toggle;
}  // namespace runtime
class GoldRewardQuaroS2C;
struct ComList;
struct SpgList;

class GoldGetQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "GoldGetQuaroPanel";

  runtime::Ref<runtime::Button> GoldGetBtn, CloseBtn;
  runtime::Ref<runtime::Text> GoldCount, Car2048Count, Tip, LoginTip, JiuDu;
  runtime::Ref<runtime::Slider> Slider;
  std::vector<runtime::Ref<runtime::Toggle>> goldsToggles;
  std::vector<runtime::Ref<runtime::Toggle>> car2048Toggles;

  bool PlayAnimator() const override { return false; }
  void PanelInit() override;
  void PanelRefresh() override;
  // Shows what a tier still asks of the player.
  void RefreshTier(const ComList& com);
  void RefreshTier(const SpgList& spg);
  void GoldGetCall();

  int32_t TipId() const { return _tipId; }
  void Reflect(runtime::Fields& f) override;

private:
  void ShowLevelRequirement(int32_t s3Lvl);
  void SetProgress(float value);

  std::shared_ptr<GoldRewardQuaroS2C> _data;
  // The tip of a refused withdrawal: the requirement on show, or "withdrawal failed" while the
  // server named no tier to show.
  int32_t _tipId = 2;
};

// After a withdrawal the server accepted: the success screen shows the balance that was withdrawn,
// then the balance is 0 and the HUD's cash label follows without animation.
void ShowWithdrawalSuccess();
