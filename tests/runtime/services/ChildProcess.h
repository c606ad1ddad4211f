#pragma once
// A helper process for tests: started with pipes to its stdin and stdout, killed when dropped.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace servicestest {

class ChildProcess {
public:
  // Starts argv[0] with the given arguments; none when it cannot be started.
  static std::optional<ChildProcess> Spawn(const std::vector<std::string>& argv);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ~ChildProcess();

  pid_t Pid() const { return _pid; }
  // One line of its output (without the newline); false at end of output or after timeoutMs.
  bool ReadLine(std::string& line, int timeoutMs);
  // Whatever output is there now, without waiting.
  std::string ReadAvailable();
  // All remaining output until the process closes it (its end).
  std::string ReadToEnd();
  void CloseStdin();
  void Kill(int signal);
  // Waits for the end; the raw wait status.
  int Wait();

private:
  ChildProcess(pid_t pid, int in, int out) : _pid(pid), _stdin(in), _stdout(out) {}
  pid_t _pid = -1;
  int _stdin = -1;
  int _stdout = -1;
  bool _waited = false;
  std::string _buffer;
};

}  // namespace servicestest
