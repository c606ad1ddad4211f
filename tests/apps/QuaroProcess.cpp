/*
 * Starts the game as a child process with its output sent to a file, then waits for it, signals it
 * or kills it. The constructor forks and returns at once, so callers can poll the game's files
 * while it runs. _pid carries the state: above 0 there is a child still to be reaped, and Wait
 * sets it to -1 once that is done.
 */
#include "tests/apps/QuaroProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace apptest {
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

GameProcess::GameProcess(const std::vector<std::string>& args, const fs::path& output,
                         const std::map<std::string, std::string>& env) {
  std::vector<std::string> all{QUARO_GAME_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  _pid = fork();
  if (_pid == 0) {
    const int fd = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
    }
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
}

GameProcess::~GameProcess() {
  if (_pid > 0) {
    kill(_pid, SIGKILL);
    int status = 0;
    waitpid(_pid, &status, 0);
  }
}

void GameProcess::Signal(int signal) {
  // The guard matters: kill with -1 would signal every process the user may signal.
  if (_pid > 0) kill(_pid, signal);
}

int GameProcess::Wait(std::chrono::seconds limit) {
  if (_pid <= 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(_pid, &status, WNOHANG);
    if (done == _pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(_pid, SIGKILL);
      waitpid(_pid, &status, 0);
      _pid = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Once reaped, the number may go to another process, so the destructor must not kill it.
  _pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace apptest
