#pragma once
// A headless world for the reward screens: the UI world of the panel tests with the generated
// panel templates, the reward components, a stand-in HUD that writes down what it is told, a
// stand-in native SDK that writes down which advertisement was asked for, and the server layer on
// a scripted transport (or on real HTTP for the tests against the real server).
#include <memory>
#include <string>
#include <vector>

#include "game/records/UserData.h"
#include "game/screens/RewardHud.h"
#include "game/profile/IMainHud.h"
#include "game/ui/PanelBases.h"
#include "runtime/services/ScriptedHttpTransport.h"
#include "runtime/ui/Button.h"
#include "tests/game/ui/UiWorld.h"

namespace rewardtest {

// The HUD the reward screens report to: cash and coin icons to fly into, and one line per call.
class TestHud : public HudPanelBase, public IRewardHud, public IMainHud {
public:
  static inline std::vector<std::string> calls;
  runtime::Ref<runtime::GameObject> Bomb, Double, Car2048;

  void RefreshGold(bool isShowTip, int64_t addCents) override;
  void RefreshCoin(bool isShowTip, int32_t addCoin) override;
  void RefreshSkinRedPoint() override { calls.push_back("skin"); }
  void RefreshBombCarCount() override { calls.push_back("bomb"); }
  void RefreshDoubleCarCount() override { calls.push_back("double"); }
  void RefreshCar2048() override { calls.push_back("car2048"); }
  void RefreshCoinGetRedPoint() override { calls.push_back("coinDot"); }
  bool RefreshLuckyDrawRedPoint(bool isPop) override {
    calls.push_back(std::string("drawDot ") + (isPop ? "pop" : "quiet"));
    return false;
  }
  std::optional<glm::vec3> BombBtnPosition() const override;
  std::optional<glm::vec3> DoubleBtnPosition() const override;
  std::optional<glm::vec3> Car2048CountPosition() const override;
};

enum class Wire { Scripted, Curl };

class RewardWorld : public uitest::UiWorld {
public:
  explicit RewardWorld(const std::string& language = "en", const std::string& country = "US",
                       Wire wire = Wire::Scripted);
  ~RewardWorld();

  UserData& record();
  runtime::ScriptedHttpTransport& script() { return *_script; }
  TestHud& hud() { return *_hud; }
  // Advertisements asked of the native SDK, in order: "video" or "inter".
  static std::vector<std::string>& ads();
  // The SDK reports the end of the advertisement.
  void EndAd(bool completed = true);
  // Pop tips alive on the top layer, newest last.
  std::vector<std::string> Tips() const;
  // Clones of a node named `name` under the top layer (flying icons).
  int Flying(const std::string& name) const;
  // Runs frames until `done` or `realSeconds` of real time (server answers arrive meanwhile).
  bool RunUntil(const std::function<bool()>& done, double realSeconds = 15);
  // Scripts the next answer to a path with a JSON body.
  void Answer(const std::string& path, const std::string& body, int afterPolls = 0);

private:
  runtime::ScriptedHttpTransport* _script = nullptr;
  TestHud* _hud = nullptr;
};

}  // namespace rewardtest

namespace rewardtest {
// Taps a button the way the player does and waits out the click's input block.
void Press(RewardWorld& world, const runtime::Ref<runtime::Button>& button);
// The JSON bodies sent to a path, in order.
std::vector<std::string> BodiesTo(RewardWorld& world, const std::string& path);
}  // namespace rewardtest
