#pragma once
// A real quaro-server process on a free loopback port, with its output collected.
#include <sys/types.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace servertest {

class ServerProcess {
 public:
  // Starts the server with `args` plus "--port 0" and waits for its "listening on" line.
  // When the process object goes, everything the server logged (its output, its error output,
  // an access log file) is searched for player ids, e-mail addresses and every personal value a
  // GameClient has sent; each line found fails the test.
  // Null (and *error set) when it exits or stays silent.
  static std::unique_ptr<ServerProcess> Start(const std::vector<std::string>& args, std::string* error);
  // Runs the server to completion (for --help, bad options, --list-payouts). Returns exit code.
  static int RunToEnd(const std::vector<std::string>& args, std::string* out, std::string* err);
  ~ServerProcess();

  int port() const { return _port; }
  pid_t pid() const { return _pid; }
  std::vector<std::string> OutputLines();
  std::string ErrorText();
  // SIGTERM, then wait; the exit status (-1 when it had to be killed).
  int Terminate();
  void KillHard();  // SIGKILL, no clean-up of any kind

 private:
  ServerProcess() = default;
  void Reap(int* status);
  void CheckLogs();

  pid_t _pid = -1;
  int _port = 0;
  std::mutex _mutex;
  std::string _out;
  std::string _err;
  std::string _accessLogFile;  // when the access log went to a file
  std::string _economyFile;    // the banded economy written for it, removed with it
  std::thread _outReader;
  std::thread _errReader;
};

std::string ServerBinary();
// A fresh temporary folder, removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return _path; }
  std::string File(const std::string& name) const { return _path + "/" + name; }

 private:
  std::string _path;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace servertest
