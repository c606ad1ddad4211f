#pragma once
// The two coin gifts for a rewarded video: the lucky box that drifts across the HUD (LBCoin, as
// often as it shows up) and the daily coins (EDCoin, a few times a day, with a pause of VInterval
// seconds between two videos). Both pay when the video ends, whatever its outcome.
#include <cstdint>

#include "game/ui/BasePanel.h"
#include "runtime/core/Ref.h"

namespace runtime {
class Button;
class Text;
}  // namespace runtime

class LuckyBoxQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "LuckyBoxQuaroPanel";

  runtime::Ref<runtime::Button> CloseBtn, FreeGetBtn, AbandonBtn;
  runtime::Ref<runtime::Text> Count, Tip;

  void PanelInit() override;
  void PanelRefresh() override;
  void FreeGetCall();
  void AbandonCall();
  void Reflect(runtime::Fields& f) override;

private:
  static void VideoEnded(runtime::Ref<LuckyBoxQuaroPanel> self);
};

class DayCoinQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "DayCoinQuaroPanel";

  runtime::Ref<runtime::Button> CloseBtn, GetBtn, AbandonBtn;
  runtime::Ref<runtime::Text> Tip, CoinCount, RemainTimes;

  void PanelInit() override;
  void PanelRefresh() override;
  void GetCall();
  void AbandonCall();
  void Reflect(runtime::Fields& f) override;

  // When the last daily-coin video ended (TimeUtil seconds); 0 at start, not stored, so the first
  // video of a run is never held back.
  static int64_t LastVideoTime() { return _lastVTime; }
  static void ResetLastVideoTime() { _lastVTime = 0; }

private:
  static void VideoEnded(runtime::Ref<DayCoinQuaroPanel> self);
  static inline int64_t _lastVTime = 0;
};
