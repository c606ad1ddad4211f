// Any bytes from a client: one request framed exactly, a clear refusal, or a wait for more;
// never a crash, never a frame longer than what arrived.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/HttpRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  server::http::Limits limits;
  limits.maxHead = 2048;
  limits.maxBody = 4096;
  server::http::Request request;
  const server::http::ParseResult r = server::http::ParseRequest(text, limits, request);
  using server::http::ParseState;
  if (r.state == ParseState::Complete) {
    if (r.size > text.size() || request.body.size() > limits.maxBody) std::abort();
    if (request.method.empty() || request.path.empty() || request.path.front() != '/') std::abort();
    // A prefix of a complete request is never complete with more than it holds.
    server::http::Request prefix;
    const auto part = server::http::ParseRequest(text.substr(0, r.size - 1), limits, prefix);
    if (part.state == ParseState::Complete && part.size > r.size - 1) std::abort();
    std::string answer;
    server::http::WriteResponse(answer, 200, "text/plain", request.body, request.keepAlive, request.minorVersion);
    if (answer.find("\r\n\r\n") == std::string::npos) std::abort();
  } else if (r.state == ParseState::NeedMore) {
    if (r.headRead && r.size <= text.size()) std::abort();
  } else if (r.status < 400 || r.status > 599 || r.message.empty()) {
    std::abort();
  }
  return 0;
}
