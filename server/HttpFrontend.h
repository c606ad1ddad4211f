#pragma once
// The HTTP side of the game server: POST "/vendra/pop/…" for the eleven operations,
// GET "/healthz", JSON answers, bodies over the limit refused with 413.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace server {

class GameService;
class Store;
class AccessLog;

struct HttpOptions {
  std::string bind = "127.0.0.1";
  int port = 8080;  // 0 picks a free port
  // Event-loop threads. They never wait for the disk: a request waiting for its commit holds
  // no thread, so a few threads serve thousands of connections.
  int threads = 4;
  int keepAliveMax = 0;  // requests on one connection before it is closed; 0: no limit
  int idleSeconds = 5;   // an idle connection is closed after this long
  int maxConnections = 10000;
  int maxPerAddress = 256;  // open connections from one client address; 0: no limit
  std::size_t maxBody = 64 * 1024;
  // Behind a proxy on this host: a request from a loopback address names its client in the
  // last entry of X-Forwarded-For (what the proxy itself saw).
  bool trustForwardedFor = false;
  // Who may read GET /metrics; empty: loopback addresses only.
  std::vector<std::string> metricsFrom;
  // Tests only: a game request may set the server's "now" with X-Quaro-Test-Time (unix seconds),
  // so a run on a virtual calendar meets login days and account ages. Loopback addresses only.
  bool testClock = false;
  bool benchTrivial = false;  // also answer POST /vendra/bench/trivial without touching the store
};

class HttpFrontend {
 public:
  HttpFrontend(GameService& service, Store& store, AccessLog& log, HttpOptions options);
  ~HttpFrontend();

  // Binds the socket; returns the port. Throws std::runtime_error when it cannot.
  int Bind();
  // Serves until Stop; requests in progress are answered first.
  void Run();
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace server
