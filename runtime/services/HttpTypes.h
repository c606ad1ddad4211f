#pragma once
// One HTTP exchange as the game sees it: the request it sends and the result it gets back.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

struct HttpHeader {
  std::string name;
  std::string value;
  friend bool operator==(const HttpHeader&, const HttpHeader&) = default;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;  // empty: no body
  // The whole exchange (connect, send, answer) must finish within this; 0 or less: no limit.
  double timeoutSeconds = 10.0;
};

enum class HttpResultKind {
  Ok,                // the server answered with a status below 400
  ConnectionFailed,  // no connection (refused, unreachable, unknown host) or it broke off
  Timeout,           // the exchange took longer than the request's timeout
  HttpError,         // the server answered with status 400 or more (status, headers, body kept)
  OtherError,        // anything else: a malformed request, an answer too large, a protocol error
};

const char* ToString(HttpResultKind kind);

struct HttpResult {
  HttpResultKind kind = HttpResultKind::OtherError;
  int status = 0;  // the HTTP status; 0 when no answer arrived
  std::vector<HttpHeader> headers;  // in arrival order, names as sent
  std::string body;
  std::string error;  // the client's error text; "" when kind is Ok

  bool IsOk() const { return kind == HttpResultKind::Ok; }
  // The first header of that name (case-insensitive), or nullptr.
  const std::string* FindHeader(std::string_view name) const;
};

using HttpExchangeId = std::uint64_t;

}  // namespace runtime
