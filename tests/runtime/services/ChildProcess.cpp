/*
 * Starts a program with pipes on its standard input and output and reads its output back through
 * one buffer. Spawn passes the parent's pipe ends and the pid to a ChildProcess, which owns them
 * until it is moved from or destroyed. The three read methods share _buffer, so bytes read past
 * one line are kept for the next call. Once Wait has run, neither Kill nor the destructor signals
 * the pid, which the system may have given to another process.
 */
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

extern char** environ;

namespace servicestest {

std::optional<ChildProcess> ChildProcess::Spawn(const std::vector<std::string>& argv) {
  int in[2];
  int out[2];
  // Close-on-exec keeps the original pipe ends out of the started program; the dup2 copies on 0
  // and 1 do not inherit the flag.
  if (pipe2(in, O_CLOEXEC) != 0) return std::nullopt;
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop the child's ends: while it held out[1] open, reads would never see the
  // end of output.
  close(in[0]);
  close(out[1]);
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    return std::nullopt;
  }
  return ChildProcess(pid, in[1], out[0]);
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : _pid(other._pid), _stdin(other._stdin), _stdout(other._stdout), _waited(other._waited),
      _buffer(std::move(other._buffer)) {
  // The moved-from object must neither kill the child nor close descriptors it no longer owns.
  other._pid = -1;
  other._stdin = -1;
  other._stdout = -1;
}

ChildProcess::~ChildProcess() {
  if (_pid > 0 && !_waited) {
    kill(_pid, SIGKILL);
    Wait();
  }
  if (_stdin >= 0) close(_stdin);
  if (_stdout >= 0) close(_stdout);
}

bool ChildProcess::ReadLine(std::string& line, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The buffer is searched before the deadline is checked, so a line already received is
    // returned even with a timeout of 0.
    if (auto nl = _buffer.find('\n'); nl != std::string::npos) {
      line = _buffer.substr(0, nl);
      _buffer.erase(0, nl + 1);
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || _stdout < 0) return false;
    pollfd p{_stdout, POLLIN, 0};
    // A timeout or an interrupted poll loops back, where the deadline decides whether to go on.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t n = read(_stdout, chunk, sizeof chunk);
    if (n <= 0) return false;
    _buffer.append(chunk, static_cast<size_t>(n));
  }
}

std::string ChildProcess::ReadAvailable() {
  for (;;) {
    pollfd p{_stdout, POLLIN, 0};
    if (_stdout < 0 || poll(&p, 1, 0) <= 0) break;
    char chunk[4096];
    const ssize_t n = read(_stdout, chunk, sizeof chunk);
    if (n <= 0) break;
    _buffer.append(chunk, static_cast<size_t>(n));
  }
  std::string out;
  out.swap(_buffer);
  return out;
}

std::string ChildProcess::ReadToEnd() {
  std::string out;
  out.swap(_buffer);
  char chunk[4096];
  while (_stdout >= 0) {
    const ssize_t n = read(_stdout, chunk, sizeof chunk);
    if (n <= 0) break;
    out.append(chunk, static_cast<size_t>(n));
  }
  return out;
}

void ChildProcess::CloseStdin() {
  if (_stdin >= 0) close(_stdin);
  // Marking it closed makes a second call, and the destructor, skip the descriptor.
  _stdin = -1;
}

void ChildProcess::Kill(int signal) {
  if (_pid > 0 && !_waited) kill(_pid, signal);
}

// The status is not stored: only the call that reaps the child can report it, and later calls
// return 0.
int ChildProcess::Wait() {
  int status = 0;
  if (_pid > 0 && !_waited) {
    while (waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
    }
    _waited = true;
  }
  return status;
}

}  // namespace servicestest
