#pragma once
// HttpQuaroManager: every exchange with the game server. It is given a complete URL, a JSON text,
// a verb and an attempt count; it adds the game's headers, sends the JSON as the body, waits up to
// 10 seconds per attempt, retries a failed attempt at once while attempts remain, and hands the
// answer (or nothing) on exactly once, later, on the main thread.
//
// An exchange is a routine on the RoutineHost (GameStart): each attempt goes out through the
// game's HTTP client, and the routine sleeps on the attempt until the client hands over its
// result. The server's operations (ServerCall.h) await Attempts in their own routine and decode
// the answer once; RequestServerData hands the text on. Nothing queues, merges or cancels
// exchanges; the manager keeps only its settings.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/base/Singleton.h"
#include "protocol/Protocol.h"
#include "runtime/routine/Routine.h"
#include "runtime/services/HttpTypes.h"

class HttpQuaroManager : public Singleton<HttpQuaroManager> {
public:
  // The answer's body as text (UTF-8) and as the bytes that came; both absent when no attempt
  // succeeded.
  using Callback = std::function<void(const std::optional<std::string>& text,
                                      const std::optional<std::vector<uint8_t>>& bytes)>;

  // Attempts of every game request.
  static constexpr int MaxRequestCount = 3;
  // Where `scripts/play` runs the local server (the base URL is this and protocol::kBasePath).
  static constexpr std::string_view kDefaultServer = "http://127.0.0.1:8480";

  // The native marker code for the "ref-prdt-code" header, read anew for every attempt; put in
  // place by the native SDK bridge (without it the header goes out empty).
  std::function<std::string()> GetMarkerCode;
  // Fast runs only: the game's clock in unix seconds, sent on every attempt of a game-server
  // exchange (protocol::header::kTestTime); empty (the default): no such header.
  std::function<int64_t()> TestClock;
  // How long one attempt may take, in seconds.
  double RequestTimeoutSeconds = 10.0;  // RequestServerData
  double UrlTimeoutSeconds = 5.0;       // RequestUrl

  void Init() {}

  // The server's base URL (the operation paths are appended to it). A URL that is not https (or
  // http to this machine), or whose path does not end in protocol::kBasePath, is refused: false, the reason
  // in *error, the previous base URL stays. Trailing slashes are dropped.
  bool SetBaseUrl(const std::string& url, std::string* error = nullptr);
  const std::string& BaseUrl() const { return _baseUrl; }

  // What one exchange sends and how many attempts it has left.
  struct Exchange {
    std::string url;
    std::string json;
    std::string method;
    int requestCount = 0;
    double timeoutSeconds = 10.0;
    bool gameHeaders = true;  // the game's headers and development lines (RequestServerData)
    // The logical request's Idempotency-Key, the same on every attempt; empty: none is sent.
    std::string idempotencyKey;
  };
  // An exchange with the game server as RequestServerData makes it.
  Exchange ServerExchange(const std::string& url, const std::string& json, const std::string& method,
                          int requestCount) const;
  // The attempts of an exchange, to be awaited in a routine: `result` is the successful attempt's
  // result, or stays none when none succeeded or the URL is refused (logged, a frame later).
  static runtime::Routine Attempts(Exchange ex, std::optional<runtime::HttpResult>& result);
  // Starts an exchange's routine on the RoutineHost; false (logged) when there is none.
  static bool Start(runtime::Routine routine, const std::string& url);

  // One exchange with the game server, with the game's headers. Returns at once. The answer's
  // result code is read for one diagnostic line: a failure code with a message is logged.
  void RequestServerData(const std::string& url, const std::string& json, Callback callback,
                         const std::string& method, int requestCount);
  // The plain variant for other URLs: only the content type header, 5 seconds per attempt, no
  // look at the answer, information lines instead of development lines, and `requestCount` + 1
  // attempts.
  void RequestUrl(const std::string& url, const std::string& json, Callback callback, const std::string& method,
                  int requestCount);

private:
  friend class Singleton<HttpQuaroManager>;
  HttpQuaroManager() = default;

  std::string _baseUrl = std::string(kDefaultServer) + std::string(protocol::kBasePath);
};
