#pragma once
// RewardQuaroPanel: the short gain show after a merge reward or the new-player gift. It books the
// cash and coins as it opens, flies them into the HUD 0.8 s later and closes itself at 1.6 s.
// It does not dim the board.
#include <vector>

#include "game/screens/GetInfo.h"
#include "game/ui/BasePanel.h"
#include "runtime/core/Ref.h"

namespace runtime {
class Image;
class Text;
}  // namespace runtime

class RewardQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "RewardQuaroPanel";
  static constexpr float kFlyAt = 0.8f;
  static constexpr float kCloseAt = 1.6f;

  runtime::Ref<runtime::Image> GoldImage, CoinImage;
  runtime::Ref<runtime::Text> GoldText, CoinText;

  bool IsChangeAlpha() const override { return false; }
  void PanelInit() override;
  void PanelRefresh() override;
  void Reflect(runtime::Fields& f) override;

private:
  std::vector<GetInfo> _data;
};
