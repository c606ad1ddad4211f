#include "server/HttpFrontend.h"

#include <httplib.h>

#include <sys/socket.h>

#include <chrono>
#include <stdexcept>

#include "server/AccessLog.h"
#include "server/GameService.h"
#include "server/Store.h"
#include "server/Wire.h"

namespace server {
namespace {

constexpr const char* kJson = "application/json;charset=utf-8";

// Each request is handled start to finish on one worker thread, so the start time and what the
// handler learnt about the player can wait here for the access-log line.
struct RequestNote {
  std::chrono::steady_clock::time_point start;
  bool started = false;
  std::string player;
  std::string resCode;
};
thread_local RequestNote tNote;

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string Failure(std::string_view resCode, std::string message) {
  return wire::WriteAnswer(wire::S2CBase{std::string(resCode), std::move(message), NowMs()});
}

}  // namespace

struct HttpFrontend::Impl {
  GameService& service;
  Store& store;
  AccessLog& log;
  HttpOptions options;
  httplib::Server http;
  int port = -1;
  int listenFd = -1;

  Impl(GameService& s, Store& st, AccessLog& l, HttpOptions o) : service(s), store(st), log(l), options(std::move(o)) {}

  void Routes() {
    const int threads = std::max(1, options.threads);
    http.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    http.set_tcp_nodelay(true);
    // The library listens with a backlog of 5, so a burst of new connections (a reconnecting
    // client pool, many players at once) overflows it and waits for SYN retries. Keep the
    // socket to raise the backlog once it listens.
    http.set_socket_options([this](int fd) {
      int yes = 1;
      ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      listenFd = fd;
    });
    http.set_payload_max_length(options.maxBody);
    http.set_keep_alive_max_count(static_cast<std::size_t>(std::max(1, options.keepAliveMax)));
    // An idle game connection holds a worker; let it go soon.
    http.set_keep_alive_timeout(2);
    http.set_read_timeout(10, 0);
    http.set_write_timeout(10, 0);

    http.set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
      tNote.start = std::chrono::steady_clock::now();
      tNote.started = true;
      return httplib::Server::HandlerResponse::Unhandled;
    });

    for (const wire::Operation op : wire::kAllOperations) {
      const std::string path = std::string(wire::kBasePath) + std::string(wire::PathOf(op));
      http.Post(path, [this, op](const httplib::Request& req, httplib::Response& res) {
        ServiceRequest request;
        request.op = op;
        request.body = req.body;
        const std::string sign = req.get_header_value(wire::kHeaderSignCount);
        const std::string product = req.get_header_value(wire::kHeaderProductCode);
        request.signCount = sign;
        request.prdtCode = product;
        ServiceAnswer answer = service.Handle(request);
        tNote.player = std::move(answer.playerUuid);
        tNote.resCode = answer.resCode;
        res.status = answer.status;
        res.set_content(std::move(answer.body), kJson);
      });
    }

    if (options.benchTrivial) {
      // The same HTTP and JSON work as an operation, without the store: the library's ceiling.
      http.Post(std::string(wire::kBasePath) + "/bench/trivial", [](const httplib::Request& req, httplib::Response& res) {
        const wire::BodyParse parsed = wire::ParseRequestBody(req.body);
        tNote.resCode = parsed.body ? std::string(wire::code::kSuccess) : std::string(wire::code::kBadRequest);
        res.status = parsed.body ? 200 : 400;
        res.set_content(wire::WriteAnswer(wire::S2CBase{tNote.resCode, "", NowMs()},
                                          wire::MergeRewardGetQuaroS2CData{"0.01", "1.00"}),
                        kJson);
      });
    }

    http.Get("/healthz", [this](const httplib::Request&, httplib::Response& res) {
      const bool ok = store.Healthy();
      res.status = ok ? 200 : 503;
      tNote.resCode = ok ? "ok" : "store-down";
      res.set_content(ok ? R"({"status":"ok"})" : R"({"status":"store unavailable"})", kJson);
    });

    http.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
      if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
      std::string_view resCode = wire::code::kBadRequest;
      std::string message = "bad request";
      if (res.status == 404) {
        resCode = wire::code::kNotFound;
        message = "no such operation";
      } else if (res.status == 413) {
        resCode = wire::code::kTooLarge;
        message = "the request body is too large";
      } else if (res.status >= 500) {
        resCode = wire::code::kServerError;
        message = "server error";
      }
      tNote.resCode = std::string(resCode);
      res.set_content(Failure(resCode, std::move(message)), kJson);
      return httplib::Server::HandlerResponse::Handled;
    }));

    http.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
      res.status = 500;
      tNote.resCode = std::string(wire::code::kServerError);
      res.set_content(Failure(wire::code::kServerError, "server error"), kJson);
    });

    http.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
      double latencyMs = -1;
      if (tNote.started)
        latencyMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - tNote.start).count();
      log.Write(req.method, req.path, res.status, tNote.resCode, latencyMs, tNote.player);
      tNote = RequestNote{};
    });
  }
};

HttpFrontend::HttpFrontend(GameService& service, Store& store, AccessLog& log, HttpOptions options)
    : _impl(std::make_unique<Impl>(service, store, log, std::move(options))) {
  _impl->Routes();
}

HttpFrontend::~HttpFrontend() = default;

int HttpFrontend::Bind() {
  auto& o = _impl->options;
  int port = -1;
  if (o.port == 0)
    port = _impl->http.bind_to_any_port(o.bind.c_str());
  else
    port = _impl->http.bind_to_port(o.bind.c_str(), o.port) ? o.port : -1;
  if (port <= 0) throw std::runtime_error("cannot listen on " + o.bind + ":" + std::to_string(o.port));
  if (_impl->listenFd >= 0) ::listen(_impl->listenFd, SOMAXCONN);
  _impl->port = port;
  return port;
}

void HttpFrontend::Run() { _impl->http.listen_after_bind(); }

void HttpFrontend::Stop() { _impl->http.stop(); }

}  // namespace server
