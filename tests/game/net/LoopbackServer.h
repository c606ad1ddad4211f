#pragma once
// A real HTTP server on 127.0.0.1 for the transport tests: each POST takes the next scripted
// answer for its path (or the default answer) and is recorded as the server saw it.
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

struct ScriptedAnswer {
  int status = 200;
  std::string body;
  double delaySeconds = 0;  // the server waits this long before it answers
};

struct SeenRequest {
  std::string method;
  std::string path;
  std::multimap<std::string, std::string> headers;  // names lower case
  std::string body;

  // The value of the only header of that name (in any case); "<missing>" or "<repeated>" otherwise.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
};

class LoopbackServer {
public:
  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  int port() const { return _port; }
  // "http://127.0.0.1:PORT" + path.
  std::string Url(const std::string& path) const;

  void Script(const std::string& path, ScriptedAnswer answer);
  void SetDefault(ScriptedAnswer answer);
  std::vector<SeenRequest> Seen();
  std::size_t SeenCount();

private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
  int _port = 0;
};

// A loopback port nothing listens on.
int ClosedPort();

}  // namespace nettest
