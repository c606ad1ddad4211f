#pragma once
// The game server's HTTP/1.1 side, on Boost.Beast and Boost.Asio (kept inside HttpServer.cpp so
// nothing that includes this header pays for them). A few event-loop threads own the
// connections and never wait for anything but the network; a handler answers through its
// Responder at once or later, from any thread (the store answers once its commit is on disk),
// and the answer is written on the connection's own loop. So many requests can wait for one disk
// sync together while the loops go on serving the others.
//
// Each connection reads one request at a time: nothing past the request being answered is
// parsed, and what a client may have sent ahead is bounded by one request's size. A client that
// never reads its answers stalls only itself, until the write deadline closes it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/HttpRequest.h"

namespace server::http {

struct Response {
  int status = 200;
  std::string contentType;
  std::string body;
  // For the access log only; never sent.
  std::string logCode;
  std::string logPlayer;
};

struct LoopShared;
struct Connection;

// Delivers the answer to one request. Copies may be made; the first Send is the answer and
// later ones are ignored, as is an answer to a connection the client has closed meanwhile.
class Responder {
 public:
  void Send(Response response) const;
  // Runs `task` on the thread of the connection's loop (at once when called there), so the work
  // of making an answer falls on the loops rather than on the thread that learnt the result.
  // When the loop has ended, it runs on the calling thread: a task always runs, exactly once.
  void Post(std::function<void()> task) const;

 private:
  friend class Server;
  friend struct Connection;
  std::shared_ptr<LoopShared> _loop;
  std::weak_ptr<Connection> _connection;
  std::uint64_t _ticket = 0;
};

// `request` lives only for the length of the call; copy what an answer given later needs.
using Handler = std::function<void(const Request& request, Responder responder)>;

struct ServerSettings {
  std::string bind = "127.0.0.1";
  int port = 0;  // 0 picks a free port
  int threads = 4;
  int keepAliveMax = 0;    // requests served on one connection before it is closed; 0: no limit
  int idleSeconds = 5;     // a connection waiting for its next request is closed after this long
  int readSeconds = 10;    // a request must arrive whole within this of its first byte
  int writeSeconds = 10;   // an answer must leave within this
  int maxConnections = 10000;  // when full, a newcomer closes the longest-idle connection
  int maxPerAddress = 256;  // open connections from one client address; 0: no limit
  bool loopbackOnly = false;  // Bind refuses an address that is not a loopback one
  Limits limits;
};

// What the front end has seen, for the operator's metrics.
struct ConnectionCounts {
  std::int64_t open = 0;
  std::uint64_t refusedTotal = 0;       // closed at once: the global limit was reached
  std::uint64_t refusedPerAddress = 0;  // closed at once: that address had its share
  std::uint64_t evicted = 0;            // idle connections closed to make room for a new one
  std::uint64_t timedOut = 0;           // closed by a deadline (idle, request, answer)
};

class Server {
 public:
  explicit Server(ServerSettings settings);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  void Route(std::string method, std::string path, Handler handler);
  // The answer to a request that was refused before any handler saw it (a malformed request,
  // a body over the limit, no such route, a handler that threw).
  void SetErrorAnswer(std::function<Response(int status, std::string_view message)> make);
  // Called on the loop thread once per answer; appends one line to `buffer`. The buffered
  // lines go to `sink` in batches, not once per request.
  void SetLog(std::function<void(std::string& buffer, const Request&, const Response&, double latencyMs)> line,
              std::function<void(std::string_view text)> sink);

  // Binds and listens; returns the port. Throws std::runtime_error when it cannot.
  int Bind();
  // Serves on `threads` loops (this thread is one of them) until Stop. Requests in progress
  // are answered first (for at most 10 s).
  void Run();
  // Safe from any thread, before or during Run.
  void Stop();

  ConnectionCounts Counts() const;

  struct State;  // the loops and the counts, kept out of this header

 private:
  friend struct Connection;
  friend struct Loop;
  struct Route_ {
    std::string method;
    std::string path;
    Handler handler;
  };
  const Handler* FindRoute(const Request& request, bool& pathKnown) const;

  ServerSettings _settings;
  std::vector<Route_> _routes;
  std::function<Response(int, std::string_view)> _errorAnswer;
  std::function<void(std::string&, const Request&, const Response&, double)> _logLine;
  std::function<void(std::string_view)> _logSink;
  std::unique_ptr<State> _state;
};

}  // namespace server::http
