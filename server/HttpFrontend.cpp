/*
 * Puts the game service behind HTTP: each operation becomes a POST route whose handler fills a
 * service request from the headers and body and turns the answer into JSON. Handlers do not wait
 * for the store; the answer comes back through a Responder to the connection's own loop. Responses
 * also carry a log code and player for the log hook, which feeds the metrics and the access log.
 * Routes are registered during construction; Bind and then Run follow.
 */
#include "server/HttpFrontend.h"

#include <charconv>
#include <chrono>
#include <optional>

#include "server/AccessLog.h"
#include "server/GameService.h"
#include "server/HealthCheck.h"
#include "server/HttpServer.h"
#include "server/Metrics.h"
#include "server/SqlConnection.h"
#include "server/Store.h"
#include "server/Wire.h"

namespace server {
namespace {

constexpr const char* kJson = "application/json;charset=utf-8";

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

http::Response Json(int status, std::string resCode, std::string body, std::string player = {}) {
  http::Response r;
  r.status = status;
  r.contentType = kJson;
  r.body = std::move(body);
  r.logCode = std::move(resCode);
  r.logPlayer = std::move(player);
  return r;
}

bool IsLoopback(std::string_view address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

// The client's address: the peer's, or behind a trusted proxy the one it forwarded.
std::string_view ClientAddress(const http::Request& req, bool trustForwardedFor) {
  // Only a loopback peer can be the proxy; from any other peer the header is the client's own word
  // and is ignored.
  if (!trustForwardedFor || !IsLoopback(req.peer)) return req.peer;
  std::string_view forwarded = req.Find(protocol::header::kForwardedFor);
  // Entries before the last may come from the client itself: "a, b, c" gives "c".
  const auto comma = forwarded.rfind(',');
  if (comma != std::string_view::npos) forwarded.remove_prefix(comma + 1);
  while (!forwarded.empty() && forwarded.front() == ' ') forwarded.remove_prefix(1);
  while (!forwarded.empty() && forwarded.back() == ' ') forwarded.remove_suffix(1);
  // An empty or overlong entry falls back to the peer. Either way the result points into the
  // request and must not outlive it.
  return forwarded.empty() || forwarded.size() > 64 ? std::string_view(req.peer) : forwarded;
}

// The test clock's header (protocol::header::kTestTime): unix seconds, digits only, up to the end
// of the year 9999.
constexpr std::int64_t kLastTestSecond = 253402300799;

// Absent, valid and malformed are three states: a malformed time must refuse the request, not fall
// back to the real clock.
struct TestTime {
  bool present = false;
  std::optional<std::int64_t> nowMs;  // empty when present but malformed
};

TestTime ReadTestTime(const http::Request& req) {
  TestTime out;
  for (const http::Header& h : req.headers) {
    if (!h.Is(protocol::header::kTestTime)) continue;
    if (out.present) return TestTime{true, std::nullopt};  // two clocks in one request
    out.present = true;
    std::int64_t seconds = 0;
    const char* end = h.value.data() + h.value.size();
    const auto [ptr, ec] = std::from_chars(h.value.data(), end, seconds);
    // from_chars takes a minus sign itself, so "-0" would give 0 and pass the range check below.
    const bool digitsOnly = !h.value.empty() && h.value.front() != '-' && h.value.front() != '+';
    if (!digitsOnly || ec != std::errc() || ptr != end || seconds < 0 || seconds > kLastTestSecond)
      return TestTime{true, std::nullopt};
    out.nowMs = seconds * 1000;
  }
  return out;
}

// The Idempotency-Key: none, or its value; `twice` when it came more than once.
struct RequestKey {
  std::optional<std::string_view> value;
  bool twice = false;
};

RequestKey ReadRequestKey(const http::Request& req) {
  // Header names are stored in lower case, so the name is lowered once, on first use, and compared
  // directly after that.
  static const std::string name = [] {
    std::string lower = wire::kHeaderIdempotencyKey;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower;
  }();
  RequestKey out;
  for (const http::Header& h : req.headers) {
    if (h.name != name) continue;
    if (out.value) out.twice = true;
    out.value = h.value;
  }
  return out;
}

// Also answers refusals by the HTTP layer itself. A status without a code of its own, such as 417
// or 431, goes out as kBadRequest; 501 keeps its status but gets kServerError and the fixed text,
// so the message passed in does not reach the client.
http::Response Failure(int status, std::string_view message) {
  std::string_view resCode = wire::code::kBadRequest;
  if (status == 404) resCode = wire::code::kNotFound;
  else if (status == 413) resCode = wire::code::kTooLarge;
  else if (status >= 500) resCode = wire::code::kServerError;
  std::string text = status == 404 ? "no such operation" : std::string(message);
  if (status >= 500) text = "server error";
  return Json(status, std::string(resCode), wire::WriteAnswer(wire::S2CBase{std::string(resCode), text, NowMs()}));
}

http::ServerSettings Settings(const HttpOptions& o) {
  http::ServerSettings s;
  s.bind = o.bind;
  s.port = o.port;
  s.threads = o.threads;
  s.keepAliveMax = o.keepAliveMax;
  s.idleSeconds = o.idleSeconds;
  s.maxConnections = o.maxConnections;
  s.maxPerAddress = o.maxPerAddress;
  s.limits.maxBody = o.maxBody;
  // The test clock lets a client choose the time, so Bind then throws unless every address it
  // resolves is loopback.
  s.loopbackOnly = o.testClock;
  return s;
}

}  // namespace

// Member order matters: http is built from options and health from store, so each must come after
// its source. Handlers and callbacks capture this, so the object must not move; HttpFrontend holds
// it by pointer.
struct HttpFrontend::Impl {
  GameService& service;
  Store& store;
  AccessLog& log;
  HttpOptions options;
  http::Server http;
  Metrics metrics;
  HealthCheck health{store};

  bool MayReadMetrics(const http::Request& req) const {
    const std::string_view from = ClientAddress(req, options.trustForwardedFor);
    // A request a proxy passed on came from outside, whatever the peer's address.
    if (!options.trustForwardedFor && !req.Find(protocol::header::kForwardedFor).empty()) return false;
    // A list replaces the loopback default rather than adding to it: loopback must then be listed
    // too. Entries match as exact text, so ranges do not work.
    if (options.metricsFrom.empty()) return IsLoopback(from);
    for (const std::string& allowed : options.metricsFrom)
      if (allowed == from) return true;
    return false;
  }

  Impl(GameService& s, Store& st, AccessLog& l, HttpOptions o)
      : service(s), store(st), log(l), options(std::move(o)), http(Settings(options)) {
    service.ObserveCommits([this](bool committed) { health.Saw(committed); });
  }

  // Must finish before Run: the loops search the route list without a lock.
  void Routes() {
    for (const wire::Operation op : wire::kAllOperations) {
      const std::string path = std::string(wire::kBasePath) + std::string(wire::PathOf(op));
      http.Route("POST", path, [this, op](const http::Request& req, http::Responder responder) {
        ServiceRequest request;
        request.op = op;
        if (options.testClock) {
          const TestTime testTime = ReadTestTime(req);
          if (testTime.present && !testTime.nowMs)
            return responder.Send(
                Failure(400, std::string(protocol::header::kTestTime) + " must be whole unix seconds"));
          request.nowMs = testTime.nowMs;
        }
        const RequestKey key = ReadRequestKey(req);
        // Two keys leave it unclear which one identifies the request, so it is refused before the
        // service sees it.
        if (key.twice) return responder.Send(Failure(400, "one Idempotency-Key per request"));
        request.idempotencyKey = key.value;
        request.body = req.body;
        request.signCount = req.Find(wire::kHeaderSignCount);
        request.prdtCode = req.Find(wire::kHeaderProductCode);
        // Registrations are counted per address in the database, which keeps the address's
        // keyed tag only, not the address.
        std::string addressTag;
        // Other operations pass an empty tag. Behind a proxy the forwarded address is used, or all
        // its players would share one count.
        if (op == wire::Operation::Logon) addressTag = log.PlayerTag(ClientAddress(req, options.trustForwardedFor));
        request.clientAddress = addressTag;
        // The answer is written on this loop, not on the store's answering thread.
        request.finishOn = [responder](std::function<void()> task) { responder.Post(std::move(task)); };
        // Answered here for a refusal, or from the store's thread once the change is on disk.
        service.Handle(request, [responder](ServiceAnswer answer) {
          responder.Send(Json(answer.status, std::move(answer.resCode), std::move(answer.body),
                              std::move(answer.playerUuid)));
        });
      });
    }

    if (options.benchTrivial) {
      // The same HTTP and JSON work as an operation, without the store: the front end's ceiling.
      http.Route("POST", std::string(wire::kBasePath) + "/bench/trivial",
                 [](const http::Request& req, http::Responder responder) {
                   const wire::BodyParse parsed = wire::ParseRequestBody(req.body);
                   std::string resCode =
                       parsed.body ? std::string(wire::code::kSuccess) : std::string(wire::code::kBadRequest);
                   std::string body = wire::WriteAnswer(wire::S2CBase{resCode, "", NowMs()},
                                                        wire::MergeRewardGetQuaroS2CData{"0.01", "1.00"});
                   responder.Send(Json(parsed.body ? 200 : 400, std::move(resCode), std::move(body)));
                 });
    }

    http.Route("GET", "/healthz", [this](const http::Request&, http::Responder responder) {
      // Healthy means a commit went through: a store that cannot commit loses every change.
      health.Ask(SteadySeconds(), [responder](bool ok) {
        responder.Send(Json(ok ? 200 : 503, ok ? "ok" : "store-down",
                            ok ? R"({"status":"ok"})" : R"({"status":"unhealthy"})"));
      });
    });

    http.Route("GET", "/metrics", [this](const http::Request& req, http::Responder responder) {
      // Failure gives every 404 the same code and text, so a refused reader gets the answer of an
      // unknown path.
      if (!MayReadMetrics(req)) return responder.Send(Failure(404, "no such path"));
      struct Pending {
        std::int64_t count = 0;
        std::int64_t cents = 0;
      };
      // Outlives this handler: the job fills it on the store's side and the answer reads it
      // afterwards on the loop.
      auto pending = std::make_shared<Pending>();
      store.Submit(
          [pending](SqlConnection& conn) {
            const auto rows = conn.Query(
                "SELECT COUNT(*), COALESCE(SUM(amount_cents), 0) FROM payouts WHERE state = 'pending'", {});
            if (rows.empty()) return;
            pending->count = AsInt(rows[0][0]);
            pending->cents = AsInt(rows[0][1]);
          },
          [this, pending, responder](std::exception_ptr error) {
            // The text is written on the connection's loop, not on the store's thread.
            responder.Post([this, pending, responder, failed = error != nullptr] {
              MetricsSnapshot s;
              const http::ConnectionCounts counts = http.Counts();
              s.openConnections = counts.open;
              s.refusedConnectionsTotal = counts.refusedTotal;
              s.refusedConnectionsPerAddress = counts.refusedPerAddress;
              s.timedOutConnections = counts.timedOut;
              s.evictedConnections = counts.evicted;
              const GameService::ClaimRefusals claims = service.Refusals();
              s.refusedSpinClaims = claims.spins;
              s.refusedCar2048Claims = claims.cars2048;
              s.refusedLevelClaims = claims.levels;
              s.refusedCashPerDay = claims.cash;
              // After a failed query -1 marks the count as unknown, apart from a real 0; the other
              // figures are still sent.
              s.pendingPayouts = failed ? -1 : pending->count;
              s.pendingPayoutCents = failed ? 0 : pending->cents;
              const Store::BatchSizes batches = store.CommitBatches();
              s.batchBounds = batches.bounds;
              s.batchCounts = batches.counts;
              s.batchJobs = batches.jobs;
              http::Response r;
              r.contentType = "text/plain; version=0.0.4; charset=utf-8";
              r.body = metrics.Text(s);
              r.logCode = "ok";
              responder.Send(std::move(r));
            });
          });
    });

    http.SetErrorAnswer([](int status, std::string_view message) { return Failure(status, message); });

    // Runs on a connection's loop just before the answer is written. Each loop passes its own
    // buffer, so appending needs no lock, and the sink gets the lines of a burst in one call; but
    // several loops may run this at once.
    http.SetLog(
        [this](std::string& buffer, const http::Request& req, const http::Response& res, double latencyMs) {
          // Operations are counted without the base path, as in "/bench/trivial", while "/healthz"
          // stays whole.
          std::string_view operation = req.path;
          if (operation.substr(0, wire::kBasePath.size()) == wire::kBasePath)
            operation.remove_prefix(wire::kBasePath.size());
          metrics.CountRequest(operation, res.logCode, latencyMs);
          buffer += AccessLog::Line(req.method, req.path, res.status, res.logCode, latencyMs,
                                    log.PlayerTag(res.logPlayer), NowMs());
        },
        [this](std::string_view text) { log.WriteText(text); });
  }
};

HttpFrontend::HttpFrontend(GameService& service, Store& store, AccessLog& log, HttpOptions options)
    : _impl(std::make_unique<Impl>(service, store, log, std::move(options))) {
  _impl->Routes();
}

// Defined here because unique_ptr needs the complete Impl to delete it.
HttpFrontend::~HttpFrontend() = default;

// Call before Run, which accepts no connections without a bound socket. With port 0 the result is
// the port the system picked.
int HttpFrontend::Bind() { return _impl->http.Bind(); }

// The calling thread serves as the first loop and is held until every loop has ended.
void HttpFrontend::Run() { _impl->http.Run(); }

// Only posts the stop to the loops and returns; Run returns later, once open requests are answered
// or a ten-second grace has passed.
void HttpFrontend::Stop() { _impl->http.Stop(); }

}  // namespace server
