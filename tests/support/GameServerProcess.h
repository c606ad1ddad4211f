#pragma once
// The real quaro-server for tests: a process on a free loopback port, its SQLite file, access log
// and error output in one folder. Stopped with SIGTERM when the object goes.
#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "protocol/Protocol.h"

namespace testsupport {

class GameServerProcess {
public:
  // Starts the server with its files in `folder` (made if missing); null with *error set when it
  // does not come up. `extraArgs` go on its command line after the defaults ("--economy", file).
  static std::unique_ptr<GameServerProcess> Start(const std::filesystem::path& folder, std::string* error,
                                                  const std::vector<std::string>& extraArgs = {});
  // The same in a fresh temporary folder, removed again when the server stops.
  static std::unique_ptr<GameServerProcess> StartInTempFolder(std::string* error,
                                                              const std::vector<std::string>& extraArgs = {});
  const std::filesystem::path& folder() const { return _folder; }
  ~GameServerProcess();
  GameServerProcess(const GameServerProcess&) = delete;
  GameServerProcess& operator=(const GameServerProcess&) = delete;

  int port() const { return _port; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(_port) + std::string(protocol::kBasePath); }
  std::filesystem::path accessLog() const { return _folder / "access.log"; }

private:
  GameServerProcess() = default;
  pid_t _pid = -1;
  int _port = 0;
  std::filesystem::path _folder;
  bool _removeFolder = false;
  std::thread _drain;
};

}  // namespace testsupport
