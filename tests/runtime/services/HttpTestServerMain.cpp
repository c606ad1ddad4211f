// A small HTTP server on 127.0.0.1 for the HTTP client tests. Prints its port on the first line
// and exits when its stdin closes (so it never outlives the test that started it).
//
//   /echo            any method: the body back, with X-Echo-Method, X-Echo-Test (the request's
//                    X-Test header), X-Echo-Expect and X-Echo-Content-Type
//   /status/N        status N with the body "status N"
//   /slow?ms=N       answers "slow" after N milliseconds
//   /big?bytes=N     N bytes of 'x' (with Content-Length); /bigchunked?bytes=N the same, chunked
//   /headers         two Set-Cookie headers and X-One
//   /hold?token=T    answers "released" once /release?token=T arrives (504 after 5 s)
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <httplib.h>

namespace {

std::mutex g_mutex;
std::condition_variable g_released;
std::set<std::string> g_tokens;

long Param(const httplib::Request& req, const char* name, long fallback) {
  if (!req.has_param(name)) return fallback;
  try {
    return std::stol(req.get_param_value(name));
  } catch (...) {
    return fallback;
  }
}

void Echo(const httplib::Request& req, httplib::Response& res) {
  res.set_header("X-Echo-Method", req.method);
  res.set_header("X-Echo-Test", req.get_header_value("X-Test"));
  res.set_header("X-Echo-Expect", req.has_header("Expect") ? req.get_header_value("Expect") : "(none)");
  res.set_header("X-Echo-Content-Type", req.get_header_value("Content-Type"));
  res.set_content(req.body, "application/octet-stream");
}

}  // namespace

int main() {
  httplib::Server server;
  server.set_tcp_nodelay(true);
  server.set_payload_max_length(64u << 20);
  server.new_task_queue = [] { return new httplib::ThreadPool(16); };

  server.Get("/echo", Echo);
  server.Post("/echo", Echo);
  server.Put("/echo", Echo);
  server.Delete("/echo", Echo);
  server.Patch("/echo", Echo);
  server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
    res.status = std::stoi(req.matches[1]);
    res.set_content("status " + std::string(req.matches[1]), "text/plain");
  });
  server.Get("/slow", [](const httplib::Request& req, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::milliseconds(Param(req, "ms", 100)));
    res.set_content("slow", "text/plain");
  });
  server.Get("/big", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(std::string(static_cast<size_t>(Param(req, "bytes", 0)), 'x'), "text/plain");
  });
  server.Get("/bigchunked", [](const httplib::Request& req, httplib::Response& res) {
    const size_t total = static_cast<size_t>(Param(req, "bytes", 0));
    res.set_chunked_content_provider("text/plain", [total, sent = size_t{0}](size_t, httplib::DataSink& sink) mutable {
      const std::string chunk(std::min<size_t>(64 * 1024, total - sent), 'x');
      if (!chunk.empty()) sink.write(chunk.data(), chunk.size());
      sent += chunk.size();
      if (sent >= total) sink.done();
      return true;
    });
  });
  server.Get("/headers", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Set-Cookie", "a=1");
    res.set_header("Set-Cookie", "b=2");
    res.set_header("X-One", "1");
    res.set_content("headers", "text/plain");
  });
  server.Get("/hold", [](const httplib::Request& req, httplib::Response& res) {
    const std::string token = req.get_param_value("token");
    std::unique_lock lock(g_mutex);
    if (g_released.wait_for(lock, std::chrono::seconds(5), [&] { return g_tokens.count(token) > 0; })) {
      res.set_content("released", "text/plain");
    } else {
      res.status = 504;
      res.set_content("never released", "text/plain");
    }
  });
  server.Get("/release", [](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard lock(g_mutex);
      g_tokens.insert(req.get_param_value("token"));
    }
    g_released.notify_all();
    res.set_content("ok", "text/plain");
  });

  const int port = server.bind_to_any_port("127.0.0.1");
  if (port <= 0) return 1;
  std::printf("%d\n", port);
  std::fflush(stdout);
  std::thread([] {
    char c;
    while (read(0, &c, 1) > 0) {
    }
    _exit(0);
  }).detach();
  server.listen_after_bind();
  return 0;
}
