/*
 * Runs the real server as a child process for tests and stops it again. Start forks with the
 * child's output going into a pipe, then reads that pipe until the server names the port it got.
 * From then on a thread empties the pipe until the child exits. The destructor relies on that
 * order: ending the child closes the pipe, which ends the thread.
 */
#include "tests/game/net/GameServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <vector>

namespace nettest {

std::unique_ptr<GameServerProcess> GameServerProcess::Start(std::string* error) {
  std::unique_ptr<GameServerProcess> server(new GameServerProcess());
  std::string pattern = (std::filesystem::temp_directory_path() / "quaro-net-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    *error = "no temporary folder";
    return nullptr;
  }
  server->_folder = pattern;
  int out[2];
  // Both ends close on exec, but the copy dup2 makes as standard output does not carry the flag,
  // so the server keeps just that one.
  if (pipe2(out, O_CLOEXEC) != 0) {
    *error = "no pipe";
    return nullptr;
  }
  std::vector<std::string> args{QUARO_SERVER_BINARY, "--port", "0", "--db", "sqlite:" + pattern + "/server.db",
                                "--access-log", "off"};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  // With the parent's write end closed, read returns 0 once the child is gone, so a server that
  // dies early ends the wait before the 20 seconds are up.
  close(out[1]);
  server->_pid = pid;

  std::string text;
  const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      char buffer[512];
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      // The line may arrive in pieces, so the search runs over everything read so far.
      text.append(buffer, static_cast<std::size_t>(n));
      std::smatch match;
      if (std::regex_search(text, match, listening)) {
        server->_port = std::stoi(match[1]);
        // Keep reading so the server never blocks on a full pipe.
        server->_drain = std::thread([fd = out[0]] {
          char sink[512];
          while (read(fd, sink, sizeof sink) > 0) {
          }
          close(fd);
        });
        return server;
      }
    }
  }
  close(out[0]);
  *error = "quaro-server did not say where it listens; it printed: " + text;
  return nullptr;
}

GameServerProcess::~GameServerProcess() {
  // A failed fork leaves -1 here, and kill with -1 would signal every process it may reach.
  if (_pid > 0) {
    kill(_pid, SIGTERM);
    int status = 0;
    waitpid(_pid, &status, 0);
  }
  if (_drain.joinable()) _drain.join();
  std::error_code ignored;
  if (!_folder.empty()) std::filesystem::remove_all(_folder, ignored);
}

}  // namespace nettest
