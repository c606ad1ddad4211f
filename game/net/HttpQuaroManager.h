#pragma once
// HttpQuaroManager: every exchange with the game server. The request layer hands it a complete
// URL, a JSON text, a verb and an attempt count; it adds the game's headers, sends the JSON as the
// body, waits up to 10 seconds per attempt, retries a failed attempt at once while attempts
// remain, and hands the answer (or nothing) to the callback, exactly once, later, on the main
// thread. It reads nothing in the answer except the result code, for one diagnostic line.
//
// Each exchange runs as a routine on the RoutineHost (GameStart) and goes out through the game's
// HTTP client.
// Nothing queues, merges or cancels exchanges; the manager keeps only its settings.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/base/Singleton.h"

class HttpQuaroManager : public Singleton<HttpQuaroManager> {
public:
  // The answer's body as text (UTF-8) and as the bytes that came; both absent when no attempt
  // succeeded.
  using Callback = std::function<void(const std::optional<std::string>& text,
                                      const std::optional<std::vector<uint8_t>>& bytes)>;

  // Attempts of every game request.
  static constexpr int MaxRequestCount = 3;
  // Where `scripts/play` runs the local server.
  static constexpr const char* kDefaultBaseUrl = "http://127.0.0.1:8480/vendra";

  // The native marker code for the "ref-prdt-code" header, read anew for every attempt; put in
  // place by the native SDK bridge (without it the header goes out empty).
  std::function<std::string()> GetMarkerCode;
  // How long one attempt may take, in seconds.
  double RequestTimeoutSeconds = 10.0;  // RequestServerData
  double UrlTimeoutSeconds = 5.0;       // RequestUrl

  void Init() {}

  // The server's base URL (the operation paths are appended to it). A URL that is not https (or
  // http to this machine), or whose path does not end in "/vendra", is refused: false, the reason
  // in *error, the previous base URL stays. Trailing slashes are dropped.
  bool SetBaseUrl(const std::string& url, std::string* error = nullptr);
  const std::string& BaseUrl() const { return _baseUrl; }

  // One exchange with the game server, with the game's headers. Returns at once.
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

  std::string _baseUrl = kDefaultBaseUrl;
};
