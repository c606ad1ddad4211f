#pragma once
// MainQuaroPanel: the HUD that stays over the board for the whole run: cash and coin balances,
// cars on the board against the limit, the next target, the player level bar, the 2048 count,
// the bomb and double power-ups and the entries to the other screens with their attention dots.
// A lucky box drifts across now and then. Start-up opens it once; it is never closed.
#include <cstdint>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "game/profile/IMainHud.h"
#include "game/screens/RewardHud.h"
#include "game/cars/HeroCarType.h"
#include "game/ui/PanelBases.h"
#include "runtime/core/Ref.h"
#include "runtime/tween/Tween.h"

namespace runtime {
class Button;
class GameObject;
class Image;
class Slider;
class Text;
}  // namespace runtime

class MainQuaroPanel : public HudPanelBase, public IMainHud, public IRewardHud {
public:
  static constexpr const char* kPanelName = "MainQuaroPanel";
  // The lucky box crosses from -900 to 900 in 20 s after a 5 s wait, bobbing 100 down and back.
  static constexpr float kBoxEdge = 900.0f;
  static constexpr float kBoxCrossing = 20.0f;
  static constexpr float kBoxWait = 5.0f;
  // A gain: the icon's holder pulses to 0.8 and back, 12 steps of 0.06 s after 0.6 s; as it starts,
  // copies of the icon (30 to the right) and of the balance, reading "+gain", rise to y 80 of
  // their holders in 2 s and fade to clear white meanwhile.
  static constexpr float kGainPulseScale = 0.8f;
  static constexpr float kGainPulseStep = 0.06f;
  static constexpr int kGainPulseSteps = 12;
  static constexpr float kGainPulseDelay = 0.6f;
  static constexpr float kGainIconShift = 30.0f;
  static constexpr float kGainRiseTo = 80.0f;
  static constexpr float kGainTime = 2.0f;

  runtime::Ref<runtime::Button> BombBtn, DoubleBtn, GoldGetBtn, CoinGetBtn, CarBtn, SceneBtn, InfoBtn,
      LuckyDrawBtn, SettingBtn, LuckyBoxBtn, PMDBtn;
  runtime::Ref<runtime::Text> GoldText, CoinText, GoldGetTip, CoinGetPoints, CarCount, CarTarget, GameLevel,
      Car2048Count;
  runtime::Ref<runtime::GameObject> LuckyDrawRedPoint, InfoRedPoints, CarRedPoint, SceneRedPoint;
  runtime::Ref<runtime::Slider> GameLevelSlider;

  bool PlayAnimator() const override { return false; }
  void PanelInit() override;
  void PanelRefresh() override;

  void RefreshGold(bool isShowTip, int64_t addCents) override;
  void RefreshCoin(bool isShowTip, int32_t addCoin) override;
  void RefreshSkinRedPoint() override;
  void RefreshCarCount(int32_t count);
  void RefreshCarTarget();
  void RefreshCar2048() override;
  void RefreshPlayerLevel();
  void RefreshBombCarCount() override;
  void RefreshDoubleCarCount() override;
  void RefreshCoinGetRedPoint() override;
  bool RefreshLuckyDrawRedPoint(bool isPop) override;
  // Where prizes fly to: the power-up buttons and the 2048 counter, in world space.
  std::optional<glm::vec3> BombBtnPosition() const override;
  std::optional<glm::vec3> DoubleBtnPosition() const override;
  std::optional<glm::vec3> Car2048CountPosition() const override;

  // A hero car of that kind was launched (the board took its power-up from the stock).
  void HeroLaunched(GameLogic::HeroCarType carType);
  // A coin car merged at a world point (the board paid its coins): coin icons fly into the counter.
  void FlyCoinCarCoins(const glm::vec3& pos);
  // Cash icons from the middle of the screen into the cash counter (a direct merge reward).
  void FlyMergeGold();
  // Screen pixels (bottom-left origin) of the 2048 counter; false when it is not on screen.
  bool Car2048CountScreenPoint(glm::vec2& screenPoint) const;

  void ResetLuckBox(float delayTime);
  void SetLuckyBox();

  // Button handlers.
  void BombCall();
  void DoubleCall();
  void GoldGetCall();
  void CoinGetCall();
  void CarCall();
  void SceneCall();
  void InfoCall();
  void LuckyDrawCall();
  void SettingCell();
  void LuckyBoxCall();

  void Reflect(runtime::Fields& f) override;

private:
  void PowerUp(GameLogic::HeroCarType type);
  void RefreshPowerUp(runtime::Button* button, int32_t count);
  void GainAnimation(runtime::Image* image, runtime::Text* text, const std::string& gain);

  runtime::Tween _luckyBoxTween1;
  runtime::Tween _luckyBoxTween2;
  glm::vec4 _carCountColor{1.0f};
  int32_t _carCount = 0;
};

// The open HUD, or none.
MainQuaroPanel* MainPanel();
