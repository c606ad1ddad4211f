/*
 * Runs the game server as a child process for the length of a test. Start launches it on a port
 * the system picks, reads the port from its standard output and leaves a thread emptying that
 * pipe; StartInTempFolder wraps Start with a folder that is deleted afterwards. The destructor
 * stops the child, then joins the thread, then removes the folder.
 */
#include "tests/support/GameServerProcess.h"

#include "tests/support/BandedEconomy.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <vector>

namespace testsupport {
namespace fs = std::filesystem;

std::unique_ptr<GameServerProcess> GameServerProcess::Start(const fs::path& folder, std::string* error,
                                                            const std::vector<std::string>& extraArgs) {
  std::unique_ptr<GameServerProcess> server(new GameServerProcess());
  server->_folder = folder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  int out[2];
  // Close-on-exec drops the child's copies of both ends at execv; only the dup2 copy on standard
  // output survives, so the pipe reaches its end when the server exits.
  if (pipe2(out, O_CLOEXEC) != 0) {
    *error = "no pipe";
    return nullptr;
  }
  std::vector<std::string> args{QUARO_SERVER_BINARY, "--port", "0", "--db", "sqlite:" + (folder / "server.db").string(),
                                "--access-log", (folder / "access.log").string()};
  if (!NamesEconomy(extraArgs)) {
    const fs::path economy = folder / "banded-economy.json";
    std::ofstream(economy) << kBandedEconomy;
    args.insert(args.end(), {"--economy", economy.string()});
  }
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    const int errors = open((folder / "server-errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errors >= 0) dup2(errors, STDERR_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    // A failed execv ends the child here, which closes the pipe and lets the parent stop waiting
    // before its 20 seconds are up.
    _exit(127);
  }
  // While the parent held this end open, its reads would never see the end of the output.
  close(out[1]);
  // Set before the wait, so that a failed start also stops the child through the destructor.
  server->_pid = pid;
  std::string text;
  const std::regex listening("listening on 127\\.0\\.0\\.1:([0-9]+)");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[512];
    const ssize_t n = read(out[0], buffer, sizeof buffer);
    if (n <= 0) break;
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
  close(out[0]);
  *error = "quaro-server did not say where it listens; it printed: " + text;
  return nullptr;
}

std::unique_ptr<GameServerProcess> GameServerProcess::StartInTempFolder(std::string* error,
                                                                        const std::vector<std::string>& extraArgs) {
  std::string pattern = (fs::temp_directory_path() / "quaro-server-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so from here pattern is the real folder.
  if (!mkdtemp(pattern.data())) {
    *error = "no temporary folder";
    return nullptr;
  }
  auto server = Start(pattern, error, extraArgs);
  if (server) {
    server->_removeFolder = true;
  } else {
    std::error_code ignored;
    fs::remove_all(pattern, ignored);
  }
  return server;
}

GameServerProcess::~GameServerProcess() {
  // After a failed fork the pid is -1, and kill would then signal every process it may.
  if (_pid > 0) {
    kill(_pid, SIGTERM);
    int status = 0;
    waitpid(_pid, &status, 0);
  }
  if (_drain.joinable()) _drain.join();
  if (_removeFolder) {
    std::error_code ignored;
    fs::remove_all(_folder, ignored);
  }
}

}  // namespace testsupport
