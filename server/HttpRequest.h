#pragma once
// One HTTP/1.x request as a handler sees it, read off a connection by the front end (Boost.Beast
// does the framing); the handler's answer goes back through its Responder.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace server::http {

struct Header {
  std::string name;   // in lower case
  std::string value;  // without surrounding blanks

  // True when this is the header `anyCase` names (header names are not case-sensitive).
  bool Is(std::string_view anyCase) const;
};

struct Request {
  std::string method;
  std::string target;  // as sent, with any query
  std::string path;    // the target without its query
  int minorVersion = 1;  // HTTP/1.0 or HTTP/1.1
  std::vector<Header> headers;
  std::string body;
  bool keepAlive = true;  // what the client asked for
  std::string peer;       // the client's address, as text ("127.0.0.1", "::1")

  // The first value of a header, empty when absent; `name` in any case.
  std::string_view Find(std::string_view name) const;
};

struct Limits {
  std::size_t maxHead = 16 * 1024;  // request line and headers
  std::size_t maxBody = 64 * 1024;
};

}  // namespace server::http
