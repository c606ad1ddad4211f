/*
 * Gives each request an id, keeps its callback until an answer arrives, and runs callbacks only
 * from Poll. Send checks the request and either starts it on the transport or queues a rejection.
 * Poll gathers the rejections, the answers saved by Progress and whatever the transport has
 * finished, then delivers them in that order. Destroying the client drops the callbacks still
 * waiting without running them.
 */
#include "runtime/services/HttpClient.h"

#include <exception>
#include <string_view>

#include "runtime/services/CurlHttpTransport.h"
#include "runtime/core/Log.h"

namespace runtime {
namespace {

// RFC 9110 token characters: what a method or a header name may be made of.
bool IsToken(std::string_view text) {
  // An empty name is refused too; "X-Id" passes, while "X Id" fails on the space.
  if (text.empty()) return false;
  for (unsigned char c : text) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                    std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
    if (!ok) return false;
  }
  return true;
}

bool HasLineBreakOrNul(std::string_view text) {
  // The explicit length 3 is needed, since a view built from the literal alone would stop at its
  // NUL and not search for it.
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Why the request cannot go out as it stands; "" when it can.
std::string CheckRequest(const HttpRequest& request) {
  if (request.url.empty()) return "no URL";
  if (HasLineBreakOrNul(request.url) || request.url.find(' ') != std::string::npos)
    return "the URL holds a space or a line break";
  if (!IsToken(request.method)) return "the method is not an HTTP token";
  for (const auto& header : request.headers) {
    if (!IsToken(header.name)) return "a header name is not an HTTP token";
    // The name has passed IsToken by now, so it can go into the message; the offending value is
    // left out.
    if (HasLineBreakOrNul(header.value)) return "the value of header " + header.name + " holds a line break";
  }
  return {};
}

}  // namespace

HttpClient::HttpClient(std::unique_ptr<HttpTransport> transport) : _transport(std::move(transport)) {}

HttpClient::~HttpClient() = default;

std::unique_ptr<HttpClient> HttpClient::CreateCurl() { return CreateCurl(CurlHttpOptions{}); }

std::unique_ptr<HttpClient> HttpClient::CreateCurl(const CurlHttpOptions& options) {
  return std::make_unique<HttpClient>(std::make_unique<CurlHttpTransport>(options));
}

HttpExchangeId HttpClient::Send(HttpRequest request, HttpCallback callback) {
  const HttpExchangeId id = _nextId++;
  // Registered before the check, so a rejected request has a callback to answer as well. The URL
  // is copied here because the request is moved away below.
  _callbacks.emplace(id, Pending{std::move(callback), request.url});
  if (std::string problem = CheckRequest(request); !problem.empty()) {
    HttpFinished rejected;
    rejected.id = id;
    rejected.result.kind = HttpResultKind::OtherError;
    rejected.result.error = "request not sent: " + problem;
    _rejected.push_back(std::move(rejected));
    return id;
  }
  _transport->Start(id, std::move(request));
  return id;
}

void HttpClient::Poll() {
  // A nested Poll would clear and refill _finished while the outer loop is walking it.
  if (_polling) return;
  if (_callbacks.empty()) return;  // an idle frame costs nothing
  _polling = true;
  _finished.clear();
  if (!_rejected.empty()) {
    for (auto& rejected : _rejected) _finished.push_back(std::move(rejected));
    _rejected.clear();
  }
  for (auto& ready : _ready) _finished.push_back(std::move(ready));
  _ready.clear();
  _transport->Collect(_finished);
  // Callbacks may Send again (a retry starts at once); those land in _callbacks and go out on a
  // later Poll, never in the middle of this loop.
  for (auto& done : _finished) {
    auto it = _callbacks.find(done.id);
    if (it == _callbacks.end()) continue;
    // Taken out of the map before the call: a Send inside the callback may rehash the map and
    // invalidate the iterator, and PendingCount no longer counts this exchange.
    Pending pending = std::move(it->second);
    _callbacks.erase(it);
    if (!pending.callback) continue;
    // An exception that escaped would leave _polling true, blocking every later Poll, and would
    // lose the remaining answers.
    try {
      pending.callback(done.result);
    } catch (const std::exception& e) {
      Log::Error("HTTP answer handler for " + pending.url + " failed: " + e.what());
    } catch (...) {
      Log::Error("HTTP answer handler for " + pending.url + " failed");
    }
  }
  _finished.clear();
  _polling = false;
}

void HttpClient::Progress() {
  // Collects into _ready rather than _finished, so a call from inside a callback does not disturb
  // the loop in Poll.
  if (_transport->InFlight() > 0) _transport->Collect(_ready);
}

bool HttpClient::WaitForActivity(double maxSeconds) {
  if (_callbacks.empty()) return false;
  // Rejections are already waiting for Poll, so there is nothing to sleep for. True means that
  // something is pending, even if the wait ran out.
  if (!_rejected.empty()) return true;
  _transport->Wait(maxSeconds);
  return true;
}

}  // namespace runtime
