#include "tests/apps/QuaroProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace apptest {
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::unique_ptr<ServerProcess> ServerProcess::Start(const fs::path& folder, std::string* error) {
  std::unique_ptr<ServerProcess> server(new ServerProcess());
  server->_folder = folder;
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    *error = "no pipe";
    return nullptr;
  }
  std::vector<std::string> args{QUARO_SERVER_BINARY, "--port", "0", "--db", "sqlite:" + (folder / "server.db").string(),
                                "--access-log", (folder / "access.log").string()};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    const int errors = open((folder / "server-errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (errors >= 0) dup2(errors, STDERR_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(out[1]);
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

ServerProcess::~ServerProcess() {
  if (_pid > 0) {
    kill(_pid, SIGTERM);
    int status = 0;
    waitpid(_pid, &status, 0);
  }
  if (_drain.joinable()) _drain.join();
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
  _pid = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace apptest
