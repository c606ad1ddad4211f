#pragma once
// What carries HTTP exchanges for the HttpClient: curl on the device (CurlHttpTransport), a
// script in unit tests (ScriptedHttpTransport).
//
// A transport never blocks except in Wait, and never reports an answer from inside Start: answers
// come out of Collect, which the client calls once per frame.
#include <cstddef>
#include <vector>

#include "runtime/services/HttpTypes.h"

namespace runtime {

struct HttpFinished {
  HttpExchangeId id = 0;
  HttpResult result;
};

class HttpTransport {
public:
  virtual ~HttpTransport() = default;
  // Begins one exchange. The request has been checked by the client (method, URL, headers).
  virtual void Start(HttpExchangeId id, HttpRequest request) = 0;
  // Moves every exchange along without blocking; appends those that finished to `finished`.
  virtual void Collect(std::vector<HttpFinished>& finished) = 0;
  // Blocks until an exchange may have moved on, or `maxSeconds` passed. Returns at once when
  // nothing is in flight or something is ready to collect.
  virtual void Wait(double maxSeconds) = 0;
  // Exchanges started and not yet collected.
  virtual std::size_t InFlight() const = 0;
};

}  // namespace runtime
