#pragma once
// The game's HTTP client: sends return at once, answers arrive during a frame.
//
// Send hands the exchange to the transport and returns. The frame loop calls Poll() once per
// frame; Poll moves the exchanges along without blocking and calls the callback of each finished
// one, on the calling (main) thread. A headless run on the virtual clock calls WaitForActivity
// while HasPending() so that it waits for the server instead of racing ahead of it.
//
// Callbacks outlive nothing by themselves: capture a Ref to whatever they touch and check it.
// Main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runtime/services/HttpTransport.h"
#include "runtime/services/HttpTypes.h"

namespace runtime {

using HttpCallback = std::function<void(const HttpResult&)>;

struct CurlHttpOptions;

class HttpClient {
public:
  explicit HttpClient(std::unique_ptr<HttpTransport> transport);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // A client over libcurl.
  static std::unique_ptr<HttpClient> CreateCurl();
  static std::unique_ptr<HttpClient> CreateCurl(const CurlHttpOptions& options);

  // Starts the exchange and returns at once; `callback` runs exactly once, from a later Poll.
  // A request that cannot be sent as it stands (no URL, a method or header name that is not an
  // HTTP token, a line break in a header value) is answered OtherError, also from Poll.
  HttpExchangeId Send(HttpRequest request, HttpCallback callback);
  // Moves exchanges along without blocking and delivers the finished ones. Calls from inside a
  // callback do nothing (the outer Poll goes on delivering).
  void Poll();
  // Some exchange has not had its callback yet.
  bool HasPending() const { return !_callbacks.empty(); }
  std::size_t PendingCount() const { return _callbacks.size(); }
  // Blocks until an exchange may have moved on or `maxSeconds` passed; follow with Poll(). False
  // (at once) when nothing is pending.
  bool WaitForActivity(double maxSeconds);
  // Exchanges still on the wire (finished ones may wait in the client for the next Poll).
  bool HasInFlight() const { return _transport->InFlight() > 0; }
  // Moves exchanges along and keeps those that finished for the next Poll; calls no callback.
  // Lets a host wait between frames without answering outside a frame.
  void Progress();

  HttpTransport& Transport() { return *_transport; }

private:
  struct Pending {
    HttpCallback callback;
    std::string url;  // for the log line of a callback that throws
  };

  std::unique_ptr<HttpTransport> _transport;
  std::unordered_map<HttpExchangeId, Pending> _callbacks;
  std::vector<HttpFinished> _finished;  // reused every frame
  std::vector<HttpFinished> _rejected;  // malformed requests, answered on the next Poll
  std::vector<HttpFinished> _ready;     // finished by Progress, answered on the next Poll
  HttpExchangeId _nextId = 1;
  bool _polling = false;
};

}  // namespace runtime
