#pragma once
// The real quaro-server on a free loopback port, with a SQLite file in a temporary folder.
#include <sys/types.h>

#include <memory>
#include <string>
#include <thread>

namespace nettest {

class GameServerProcess {
public:
  // Null (and *error set) when the server does not come up.
  static std::unique_ptr<GameServerProcess> Start(std::string* error);
  ~GameServerProcess();

  int port() const { return _port; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(_port) + "/vendra"; }

private:
  GameServerProcess() = default;
  pid_t _pid = -1;
  int _port = 0;
  std::string _folder;
  std::thread _drain;
};

}  // namespace nettest
