/*
 * Builds and takes down the surroundings the network tests run in: a game context, the game's HTTP
 * client, a scene and a new player record. The constructor sets them up in that order, and the
 * host for routines comes after the scene because it is a component in it. Frames are stepped by
 * hand, so the scene advances only while a test calls RunUntil or RunFrames.
 */
#include "tests/game/net/NetWorld.h"

#include <chrono>
#include <thread>

#include "game/base/RoutineHost.h"
#include "game/profile/UserQuaroManager.h"
#include "runtime/core/Application.h"
#include "runtime/core/GameObject.h"
#include "runtime/services/HttpSystem.h"
#include "tests/support/ProfileAccess.h"
#include "runtime/services/KeyValueStore.h"
#include "game/shell/GameContext.h"

namespace nettest {
namespace {
// A bare component to carry the routines, as GameStart does in the game.
struct Host : runtime::Component {};
}  // namespace

NetWorld::NetWorld(Wire wire) {
  // A game context of its own: fresh managers, the record's store in memory; the wire below.
  GameContext::BackEnds backEnds;
  backEnds.store = std::make_unique<runtime::MemoryKeyValueStore>();
  _context = std::make_unique<GameContext>(std::move(backEnds));
  if (wire == Wire::Scripted) {
    auto transport = std::make_unique<runtime::ScriptedHttpTransport>();
    // Taken before the move: the client owns the transport from here on, so the pointer holds only
    // while that client lives.
    _script = transport.get();
    runtime::SetGameHttpClient(std::make_unique<runtime::HttpClient>(std::move(transport)));
  } else {
    runtime::SetGameHttpClient(runtime::HttpClient::CreateCurl());
  }
  _scene = std::make_unique<runtime::Scene>();
  runtime::AddHttpSystem(*_scene);
  RoutineHost::Set(&runtime::GameObject::Create("Host")->AddComponent<Host>());
  ProfileTestAccess::Slot() = std::make_unique<UserData>();
}

NetWorld::~NetWorld() {
  // The scene goes first, while the client and the managers its components may use still exist.
  _scene.reset();
  runtime::SetGameHttpClient(nullptr);
  _context.reset();
}

UserData& NetWorld::record() { return *ProfileTestAccess::Slot(); }

bool NetWorld::RunUntil(const std::function<bool()>& done, double realSeconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    _scene->RunFrame(0.02f);
    // When the wait reports no activity, the sleep keeps the loop from spinning.
    if (!runtime::GameHttpClient().WaitForActivity(0.005))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void NetWorld::RunFrames(int count) {
  for (int i = 0; i < count; ++i) _scene->RunFrame(0.02f);
}

}  // namespace nettest
