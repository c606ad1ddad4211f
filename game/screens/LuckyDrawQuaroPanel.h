#pragma once
// LuckyDrawQuaroPanel: the six-sector wheel. Every 400 points of score earn a spin; the sector is
// drawn before the wheel turns (by the server's weights) and the pointer only shows it: three full
// turns plus the sector, clockwise, in 2 s. The spin is counted as it starts; the prize is handed
// out when the pointer stops. Opened automatically when a spin becomes available (then it has no
// close button until the spin is done) or by the player.
#include <cstdint>

#include "game/ui/BasePanel.h"
#include "runtime/core/Ref.h"
#include "runtime/tween/Tween.h"

namespace runtime {
class Button;
class GameObject;
class Slider;
class Text;
}  // namespace runtime

class LuckyDrawQuaroPanel : public BasePanel {
public:
  static constexpr const char* kPanelName = "LuckyDrawQuaroPanel";
  static constexpr float kSpinTime = 2.0f;
  static constexpr float kSectorDegrees = 60.0f;
  static constexpr float kFullTurns = 1080.0f;
  // Sectors clockwise from the pointer's rest position.
  enum Sector : int32_t { Car2048 = 0, BombCar = 1, DoubleCar = 2, Nothing3 = 3, Cash = 4, Nothing5 = 5 };

  runtime::Ref<runtime::Button> CloseBtn, FreeGetBtn;
  runtime::Ref<runtime::GameObject> ZhiZhen;  // the pointer
  runtime::Ref<runtime::Slider> ScoreSlider;
  runtime::Ref<runtime::Text> JinDu;

  void PanelInit() override;
  void PanelRefresh() override;
  void FreeGetCall();
  // The pointer's clockwise turn (degrees, about its local z) that ends on a sector.
  static float SpinDegrees(int32_t index) { return -kSectorDegrees * static_cast<float>(index) - kFullTurns; }

  bool IsForcePop() const { return _isForcePop; }
  bool IsSpinning() const { return _spin.IsActive(); }
  void Reflect(runtime::Fields& f) override;

private:
  void RefreshProgress();
  void SpinEnded(int32_t index);

  bool _isForcePop = false;
  runtime::Tween _spin;
};
