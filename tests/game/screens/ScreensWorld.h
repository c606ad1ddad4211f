#pragma once
// A headless world with the game's UI scene (the generated "Prefab/UI/UIRoot": canvases, mask,
// pop tip, loading screen, message box and panel manager), the panel templates, the tables, a
// player record in memory, a scripted server and a fake native part that counts its calls. The
// board is the real one, not built: the screens' calls into it are seen on its state and on the
// events it sends back (recorded, then passed on to the screens).
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "game/board/BoardEvents.h"
#include "runtime/core/Scene.h"
#include "runtime/services/ScriptedHttpTransport.h"

class GameContext;
class UIQuaroManager;
class UserData;
class MainQuaroPanel;
namespace runtime {
class GameObject;
}

namespace screenstest {

// What the board told the screens, passed on to them unchanged.
class BoardEventLog final : public GameLogic::BoardEvents {
public:
  explicit BoardEventLog(std::shared_ptr<GameLogic::BoardEvents> screens) : _screens(std::move(screens)) {}
  std::vector<std::string> events;
  // The record's largest number when the board first held input (a continue clears the board so).
  int carMaxAtFirstHold = -1;

  int Count(const std::string& event) const;
  void InputHeld(bool on) override;
  void BoardRefreshed() override;
  void CarCountChanged(int32_t count) override { _screens->CarCountChanged(count); }
  void CarTargetChanged() override { _screens->CarTargetChanged(); }
  void Car2048CountChanged() override { _screens->Car2048CountChanged(); }
  void ExperienceChanged() override { _screens->ExperienceChanged(); }
  bool OfferLuckyDraw(bool mayOpen) override { return _screens->OfferLuckyDraw(mayOpen); }
  void HeroLaunched(GameLogic::HeroCarType type) override { _screens->HeroLaunched(type); }
  void CoinCarMerged(int32_t coin, const glm::vec3& at) override { _screens->CoinCarMerged(coin, at); }
  void MergeCashCredited() override { _screens->MergeCashCredited(); }
  void PlayerLevelUp() override { _screens->PlayerLevelUp(); }
  void StreetFull() override { _screens->StreetFull(); }
  void MergeRewardOffered(std::shared_ptr<MergeRewardQuaroS2C> answer) override { _screens->MergeRewardOffered(answer); }
  void AppraiseDue() override { _screens->AppraiseDue(); }
  bool MergeCountHeld() override { return _screens->MergeCountHeld(); }
  bool LevelFailShown() override { return _screens->LevelFailShown(); }
  bool Car2048CountScreenPoint(glm::vec2& p) override { return _screens->Car2048CountScreenPoint(p); }

private:
  std::shared_ptr<GameLogic::BoardEvents> _screens;
};

class ScreensWorld {
public:
  explicit ScreensWorld(const std::string& language = "en", const std::string& country = "US");
  ~ScreensWorld();
  ScreensWorld(const ScreensWorld&) = delete;
  ScreensWorld& operator=(const ScreensWorld&) = delete;

  runtime::Scene& scene() { return *_scene; }
  UIQuaroManager& ui();
  UserData& record();
  BoardEventLog& board() { return *_board; }
  runtime::ScriptedHttpTransport& http() { return *_http; }
  // Calls the native part received, by method name.
  int NativeCalls(const std::string& method) const;

  // Opens the HUD as start-up does.
  MainQuaroPanel& OpenHud();

  void Frames(int count);
  void Seconds(float seconds);
  int SoundsPlayed(const std::string& name) const;
  // The live pop tips' texts.
  std::vector<std::string> PopTips() const;

  // A node under `root` by path; fails the test when it is missing.
  static runtime::GameObject& Node(runtime::GameObject& root, const std::string& path);

private:
  std::unique_ptr<GameContext> _context;
  std::shared_ptr<BoardEventLog> _board;
  std::shared_ptr<std::vector<std::string>> _nativeCalls;
  runtime::ScriptedHttpTransport* _http = nullptr;
  std::unique_ptr<runtime::Scene> _scene;
};

}  // namespace screenstest
