#pragma once
// The profile's connections to other parts of the game, put in place by start-up wiring. Each one
// may be left empty: the profile then goes on without it (and says so where it matters).
#include <functional>
#include <string>

class IMainHud;
class UserQuaroManager;

struct UserQuaroLinks {
  // The native bridge's ID code and group code, stored in a new record as UUId and SignCount.
  std::function<std::string()> GetIDCode;
  std::function<std::string()> GetGroupCode;
  // iOS builds save the record after every balance change.
  bool IsIOS = false;
  // Rewrites the record's board snapshot from the live board (every car); run before each save.
  std::function<void()> SaveEnemyContainer;
  // Starts the server account chain (registration on a first start, configuration otherwise);
  // it calls AccountReady when the account is ready. Without it start-up cannot finish.
  std::function<void(UserQuaroManager&)> StartAccountChain;
  // The main HUD, or none while it is not open.
  std::function<IMainHud*()> MainHud;
};
