#pragma once
// GameContext: the game's managers and their links, in one place. It holds one of each manager,
// made in layer order (timers, tables, the profile, sounds, content, the native SDK bridge, the
// server exchanges, the board); while it lives, every `XxxManager::Instance()` answers the
// context's own, and when it ends they go with it, with what they left in the process (the kept
// server configuration, the waiting advertisement's callback, the native class looked up, the
// routine host). Connect() wires the managers to each other and to the screens.
//
//   GameContext context;                                    // the game: the real back ends
//   GameContext context(GameContext::NullBackEnds());       // a test: memory store, no server
//
// Scene components that register themselves (the panel manager, the native message receiver,
// GameStart) belong to the scene, not to the context.
#include <memory>

#include "game/base/Singleton.h"
#include "runtime/services/HttpClient.h"
#include "runtime/services/HttpTransport.h"
#include "runtime/services/KeyValueStore.h"

class AudioQuaroManager;
class HttpQuaroManager;
class RequestQuaroManager;
class ResourceQuaroManager;
class SdkManager;
class TableQuaroManager;
class TimeUtil;
class UserQuaroManager;
namespace GameLogic {
class QuaroGameLogicManager;
}

class GameContext {
public:
  struct BackEnds {
    // Where the player record is kept; none: the SQLite file in the data folder, opened by
    // UserQuaroManager::Init.
    std::unique_ptr<runtime::KeyValueStore> store;
    // How the game reaches its server; none: the game's HTTP client is left as it is.
    std::unique_ptr<runtime::HttpTransport> http;
  };
  // A store in memory and a server that answers nothing it was not told to (a scripted transport).
  static BackEnds NullBackEnds();

  explicit GameContext(BackEnds backEnds = {});
  ~GameContext();
  GameContext(const GameContext&) = delete;
  GameContext& operator=(const GameContext&) = delete;

  // Every link between the managers, the native SDK bridge, the server account chain and the
  // screens (the main HUD, the message box, the board's events). Each link already set stays.
  static void Connect();
  // Only the screens' links: the profile's and the server layer's way to the HUD and the message
  // box, and the board's events.
  static void ConnectScreens();

  TimeUtil& Time() { return *_time; }
  TableQuaroManager& Tables() { return *_tables; }
  UserQuaroManager& Users() { return *_users; }
  AudioQuaroManager& Audio() { return *_audio; }
  ResourceQuaroManager& Resources() { return *_resources; }
  SdkManager& Sdk() { return *_sdk; }
  HttpQuaroManager& Http() { return *_http; }
  RequestQuaroManager& Requests() { return *_requests; }
  GameLogic::QuaroGameLogicManager& Board() { return *_board; }

private:
  Singleton<TimeUtil>::Owned _time;
  Singleton<TableQuaroManager>::Owned _tables;
  Singleton<UserQuaroManager>::Owned _users;
  Singleton<AudioQuaroManager>::Owned _audio;
  Singleton<ResourceQuaroManager>::Owned _resources;
  Singleton<SdkManager>::Owned _sdk;
  Singleton<HttpQuaroManager>::Owned _http;
  Singleton<RequestQuaroManager>::Owned _requests;
  Singleton<GameLogic::QuaroGameLogicManager>::Owned _board;
  // The game's HTTP client was set by this context; the one in place before it, put back after.
  bool _ownsHttp = false;
  std::unique_ptr<runtime::HttpClient> _httpBefore;
};
