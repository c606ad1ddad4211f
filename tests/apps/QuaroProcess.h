#pragma once
// Real processes for the end-to-end runs of the game: the game server on a free loopback port
// (tests/support), and the quaro executable with its output collected in a file.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/GameServerProcess.h"

namespace apptest {

// The game server for these runs.
using ServerProcess = testsupport::GameServerProcess;

// One run of the game.
class GameProcess {
public:
  // Starts quaro with `args` and these extra environment variables; its output goes to `output`.
  GameProcess(const std::vector<std::string>& args, const std::filesystem::path& output,
              const std::map<std::string, std::string>& env = {});
  ~GameProcess();
  // The exit code, or -1 when it did not end within `limit` (it is then killed) or died of a signal.
  int Wait(std::chrono::seconds limit = std::chrono::seconds(60));
  void Signal(int signal);
  bool running() const { return _pid > 0; }

private:
  pid_t _pid = -1;
};

std::string ReadFile(const std::filesystem::path& file);

}  // namespace apptest
