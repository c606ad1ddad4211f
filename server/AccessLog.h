#pragma once
// One line per request: time, method, path, status, result code, latency and the server's
// player id. Never a name, e-mail, phone number, payment text or request body.
#include <mutex>
#include <string>
#include <string_view>

namespace server {

class AccessLog {
 public:
  // fd -1 writes nothing. The fd stays owned by the caller.
  explicit AccessLog(int fd) : _fd(fd) {}

  void Write(std::string_view method, std::string_view path, int status, std::string_view resCode,
             double latencyMs, std::string_view player);
  // Whole lines, written in one go (the front end collects a loop turn's lines).
  void WriteText(std::string_view text);
  static std::string Line(std::string_view method, std::string_view path, int status, std::string_view resCode,
                          double latencyMs, std::string_view player, long long nowMs);

 private:
  int _fd;
  std::mutex _mutex;
};

}  // namespace server
