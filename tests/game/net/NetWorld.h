#pragma once
// A headless world for the server layer: a scene with the HTTP system, a host for the
// routines, the game's HTTP client (real curl, or a scripted transport) and a fresh player record.
#include <functional>
#include <memory>

#include "game/records/UserData.h"
#include "runtime/core/Scene.h"
#include "runtime/services/ScriptedHttpTransport.h"

class GameContext;

namespace nettest {

enum class Wire { Curl, Scripted };

class NetWorld {
public:
  explicit NetWorld(Wire wire);
  ~NetWorld();
  NetWorld(const NetWorld&) = delete;
  NetWorld& operator=(const NetWorld&) = delete;

  runtime::Scene& scene() { return *_scene; }
  // The scripted transport (Wire::Scripted only).
  runtime::ScriptedHttpTransport& script() { return *_script; }
  // The record in UserQuaroManager (a new one, not from the store).
  UserData& record();

  // Runs frames until `done` holds or `realSeconds` of real time have passed; returns done().
  bool RunUntil(const std::function<bool()>& done, double realSeconds = 15);
  void RunFrames(int count);

private:
  std::unique_ptr<GameContext> _context;
  runtime::ScriptedHttpTransport* _script = nullptr;
  std::unique_ptr<runtime::Scene> _scene;
};

}  // namespace nettest
