/*
 * Runs an httplib server on its own thread and answers with what the test has queued. Each
 * request, POST or GET, is recorded and takes the front answer of its path's queue, or the
 * fallback when there is none. Worker threads and the test share the queues, the fallback and the
 * record, so one mutex guards them all. The port is bound before the thread starts, so Url is
 * usable as soon as the constructor returns.
 */
#include "tests/game/net/LoopbackServer.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include <httplib.h>

namespace nettest {

struct LoopbackServer::Impl {
  httplib::Server server;
  std::thread thread;
  std::mutex mutex;
  std::map<std::string, std::deque<ScriptedAnswer>> script;
  ScriptedAnswer fallback{404, "", 0};
  std::vector<SeenRequest> seen;
};

namespace {
std::string Lower(std::string text) {
  // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
  // char may hold.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}
}  // namespace

// Names are stored in lower case, so "Content-Type" is looked up as "content-type". A duplicate
// gets its own marker instead of hiding behind the first value.
std::string SeenRequest::Header(const std::string& name) const {
  const std::string lower = Lower(name);
  const auto count = headers.count(lower);
  if (count == 0) return "<missing>";
  if (count > 1) return "<repeated>";
  return headers.find(lower)->second;
}

bool SeenRequest::HasHeader(const std::string& name) const { return headers.count(Lower(name)) > 0; }

LoopbackServer::LoopbackServer() : _impl(std::make_unique<Impl>()) {
  Impl* impl = _impl.get();
  impl->server.set_tcp_nodelay(true);
  // One request per connection: a kept-alive connection would hold a worker (and the stop) until
  // its read timeout.
  impl->server.set_keep_alive_max_count(1);
  // With eight workers, a delayed answer holds up one of them while other requests are still
  // served.
  impl->server.new_task_queue = [] { return new httplib::ThreadPool(8); };
  auto handle = [impl](const httplib::Request& req, httplib::Response& res) {
    SeenRequest seen;
    seen.method = req.method;
    seen.path = req.path;
    for (const auto& [name, value] : req.headers) {
      std::string lower = name;
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      seen.headers.emplace(lower, value);
    }
    seen.body = req.body;
    ScriptedAnswer answer;
    {
      // The lock ends before the delay below, so a slow answer does not block other requests,
      // Script or Seen.
      std::lock_guard lock(impl->mutex);
      impl->seen.push_back(std::move(seen));
      auto it = impl->script.find(req.path);
      if (it != impl->script.end() && !it->second.empty()) {
        answer = it->second.front();
        it->second.pop_front();
      } else {
        answer = impl->fallback;
      }
    }
    if (answer.delaySeconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(answer.delaySeconds));
    res.status = answer.status;
    res.set_content(answer.body, "application/json");
  };
  impl->server.Post(".*", handle);
  impl->server.Get(".*", handle);
  _port = impl->server.bind_to_any_port("127.0.0.1");
  if (_port <= 0) throw std::runtime_error("the loopback server could not bind");
  // listen_after_bind blocks until stop is called, hence the separate thread.
  impl->thread = std::thread([impl] { impl->server.listen_after_bind(); });
}

LoopbackServer::~LoopbackServer() {
  // Stopping comes first, as the join would otherwise wait forever.
  _impl->server.stop();
  if (_impl->thread.joinable()) _impl->thread.join();
}

std::string LoopbackServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(_port) + path;
}

void LoopbackServer::Script(const std::string& path, ScriptedAnswer answer) {
  std::lock_guard lock(_impl->mutex);
  _impl->script[path].push_back(std::move(answer));
}

void LoopbackServer::SetDefault(ScriptedAnswer answer) {
  std::lock_guard lock(_impl->mutex);
  _impl->fallback = std::move(answer);
}

std::vector<SeenRequest> LoopbackServer::Seen() {
  std::lock_guard lock(_impl->mutex);
  // Returns a copy, so the caller can read it without the lock while requests keep arriving.
  return _impl->seen;
}

std::size_t LoopbackServer::SeenCount() {
  std::lock_guard lock(_impl->mutex);
  return _impl->seen.size();
}

int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname then reads back.
  address.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);
  close(fd);  // bound, never listened on, now closed: connections are refused
  return port;
}

}  // namespace nettest
