#pragma once
// RewardQuaroPanel: the short gain show after a merge reward or the new-player gift. It books the
// cash and coins as it opens, flies them into the HUD 0.8 s later and closes itself at 1.6 s.
// It does not dim the board. A gain that comes while another one shows is booked at once and
// shown after that one has closed.
#include <deque>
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

  // Gains already booked when they came, to be shown only (the panel's object in place of the
  // plain list).
  struct Booked {
    std::vector<GetInfo> gains;
  };

  // Shows the gains: opens the panel, or, while one is open, books them now and shows them once
  // it has closed (one show after the other, in the order they came).
  static void Show(std::vector<GetInfo> gains);

  bool IsChangeAlpha() const override { return false; }
  void PanelInit() override;
  void PanelRefresh() override;
  void PanelHide() override;
  void Reflect(runtime::Fields& f) override;

private:
  static void Book(const std::vector<GetInfo>& gains);

  std::vector<GetInfo> _data;
  bool _booked = false;
  std::deque<std::vector<GetInfo>> _next;  // booked gains waiting for this show to close
};
