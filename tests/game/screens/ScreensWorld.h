#pragma once
// A headless world with the game's UI scene (the generated "Prefab/UI/UIRoot": canvases, mask,
// pop tip, loading screen, message box and panel manager), the panel templates, the tables, a
// player record in memory, a scripted server, a fake native part that counts its calls, and the
// screens' board links pointed at a recording fake board.
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "game/screens/ScreenLinks.h"
#include "runtime/core/Scene.h"
#include "runtime/services/ScriptedHttpTransport.h"

class UIQuaroManager;
class UserData;
class MainQuaroPanel;
namespace runtime {
class GameObject;
}

namespace screenstest {

// What the screens asked of the board.
struct FakeBoard {
  ScreenHeroCar hero = ScreenHeroCar::Normal;
  std::vector<ScreenHeroCar> spawned;
  int launched = 0;
  int levelFailed = 0;
  int playEnabled = 0;
  int carMaxAtLevelFailed = -1;  // the record's largest number when the board was cleared
  std::vector<int32_t> targetsAsked;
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
  FakeBoard& board() { return *_board; }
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
  std::shared_ptr<FakeBoard> _board;
  std::shared_ptr<std::vector<std::string>> _nativeCalls;
  runtime::ScriptedHttpTransport* _http = nullptr;
  std::unique_ptr<runtime::Scene> _scene;
};

}  // namespace screenstest
