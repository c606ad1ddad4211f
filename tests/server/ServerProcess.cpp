/*
 * Runs the server binary as a child of the test and collects what it prints. Start forks it with
 * both output streams on pipes; two reader threads append to shared strings under one mutex while
 * the caller polls them for the port. Whichever way the child ends, it must be reaped first, so
 * that the pipes close and the readers can be joined. Only after that are the strings read without
 * the lock, as the log check in the destructor does.
 */
#include "tests/server/ServerProcess.h"

#include <cstdio>

#include "tests/support/BandedEconomy.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "tests/server/GameClient.h"

namespace servertest {
namespace {

// The descriptors given here are opened close-on-exec, so the server keeps only the two copies
// dup2 makes. A failed execv ends the child with 127, which the caller sees as an ordinary exit
// status.
pid_t Spawn(const std::vector<std::string>& args, int outFd, int errFd) {
  std::vector<std::string> full{ServerBinary()};
  full.insert(full.end(), args.begin(), args.end());
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(outFd, STDOUT_FILENO);
    dup2(errFd, STDERR_FILENO);
    std::vector<char*> argv;
    for (auto& a : full) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

// Owns fd and closes it at end of file, which comes once no process holds the write end. The lock
// is taken for the append alone, so a blocked read never holds up a caller looking at the text.
void Drain(int fd, std::mutex& mutex, std::string& into) {
  char buffer[4096];
  while (true) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    std::lock_guard lock(mutex);
    into.append(buffer, static_cast<std::size_t>(n));
  }
  close(fd);
}

}  // namespace

std::string ServerBinary() { return QUARO_SERVER_BINARY; }

std::unique_ptr<ServerProcess> ServerProcess::Start(const std::vector<std::string>& args, std::string* error) {
  int outPipe[2];
  int errPipe[2];
  if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
    *error = "pipe failed";
    return nullptr;
  }
  std::vector<std::string> full = args;
  // Port 0 lets the system choose a free port, so servers can run side by side; the real number is
  // read from the output below.
  full.push_back("--port");
  full.push_back("0");
  std::string economyFile;
  if (!testsupport::NamesEconomy(args)) {
    // One file per process: servers of a test may start side by side.
    static int made = 0;
    const std::string economy = (std::filesystem::temp_directory_path() /
                                 ("quaro-banded-economy-" + std::to_string(::getpid()) + "-" + std::to_string(made++) + ".json"))
                                    .string();
    std::ofstream(economy) << testsupport::kBandedEconomy;
    full.insert(full.end(), {"--economy", economy});
    economyFile = economy;
  }
  std::unique_ptr<ServerProcess> server(new ServerProcess());
  server->_economyFile = economyFile;
  // Remembers the log's path for CheckLogs. The bound i + 1 keeps args[i + 1] in range when the
  // option comes last without a value.
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--access-log" && args[i + 1] != "-" && args[i + 1] != "off") server->_accessLogFile = args[i + 1];
  server->_pid = Spawn(full, outPipe[1], errPipe[1]);
  // The parent must give up its write ends: while it held them the readers would never see end of
  // file, and every join would hang.
  close(outPipe[1]);
  close(errPipe[1]);
  ServerProcess* self = server.get();
  server->_outReader = std::thread([self, fd = outPipe[0]] { Drain(fd, self->_mutex, self->_out); });
  server->_errReader = std::thread([self, fd = errPipe[0]] { Drain(fd, self->_mutex, self->_err); });

  const std::regex listening("listening on \\S*:([0-9]+)");
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard lock(server->_mutex);
      std::smatch match;
      if (std::regex_search(server->_out, match, listening)) {
        server->_port = std::stoi(match[1]);
        return server;
      }
    }
    int status = 0;
    if (waitpid(server->_pid, &status, WNOHANG) == server->_pid) {
      // The child is reaped, so its pid may be reused; -1 keeps the destructor from signalling a
      // stranger.
      server->_pid = -1;
      // Joining first makes _err complete and lets it be read without the lock.
      server->_outReader.join();
      server->_errReader.join();
      *error = "quaro-server exited before listening: " + server->_err;
      server.reset();
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  *error = "quaro-server printed no listening line: " + server->ErrorText();
  // Dropping the unique_ptr here runs the destructor, which kills the silent server.
  return nullptr;
}

// Output goes to files, not pipes, so a server that prints a lot cannot block with nobody reading.
// The result is -1 when a signal ended it; out and err may be null.
int ServerProcess::RunToEnd(const std::vector<std::string>& args, std::string* out, std::string* err) {
  TempDir dir;
  const std::string outPath = dir.File("out");
  const std::string errPath = dir.File("err");
  const int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int errFd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const pid_t pid = Spawn(args, outFd, errFd);
  close(outFd);
  close(errFd);
  int status = 0;
  waitpid(pid, &status, 0);
  if (out) *out = ReadFile(outPath);
  if (err) *err = ReadFile(errPath);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The order matters: the kill closes the pipes, the joins then return, and CheckLogs reads
// finished text.
ServerProcess::~ServerProcess() {
  if (_pid > 0) {
    kill(_pid, SIGKILL);
    int status = 0;
    Reap(&status);
  }
  if (_outReader.joinable()) _outReader.join();
  if (_errReader.joinable()) _errReader.join();
  CheckLogs();
  if (!_economyFile.empty()) std::remove(_economyFile.c_str());
}

void ServerProcess::CheckLogs() {
  // The added newline keeps an unfinished last line of one stream from merging with the first line
  // of the next.
  std::string text = _out + "\n" + _err;
  if (!_accessLogFile.empty()) text += "\n" + ReadFile(_accessLogFile);
  static const std::regex playerId("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  static const std::regex email(R"([A-Za-z0-9._%+-]+@[A-Za-z0-9-]+\.[A-Za-z0-9.-]+)");
  const std::vector<std::string> sent = PersonalValuesSent();
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, playerId)) ADD_FAILURE() << "a server log line holds a player id: " << line;
    if (std::regex_search(line, email)) ADD_FAILURE() << "a server log line holds an e-mail address: " << line;
    for (const std::string& value : sent)
      if (line.find(value) != std::string::npos)
        ADD_FAILURE() << "a server log line holds \"" << value << "\" sent by a client: " << line;
  }
}

void ServerProcess::Reap(int* status) {
  waitpid(_pid, status, 0);
  _pid = -1;
}

std::vector<std::string> ServerProcess::OutputLines() {
  std::lock_guard lock(_mutex);
  std::vector<std::string> lines;
  std::istringstream in(_out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string ServerProcess::ErrorText() {
  std::lock_guard lock(_mutex);
  return _err;
}

// Also returns -1 when no process is left or when a signal ended it. After the 20 seconds run out,
// the readers are left for the destructor to join.
int ServerProcess::Terminate() {
  if (_pid <= 0) return -1;
  kill(_pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(_pid, &status, WNOHANG) == _pid) {
      _pid = -1;
      _outReader.join();
      _errReader.join();
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(_pid, SIGKILL);
  Reap(&status);
  return -1;
}

void ServerProcess::KillHard() {
  if (_pid <= 0) return;
  kill(_pid, SIGKILL);
  int status = 0;
  Reap(&status);
  _outReader.join();
  _errReader.join();
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quaro-server-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  _path = pattern;
}

// The error_code overload keeps a failed removal from throwing out of a destructor.
TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(_path, ignored);
}

// A file that cannot be opened reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

}  // namespace servertest
