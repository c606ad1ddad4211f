#include "game/net/HttpQuaroManager.h"

#include <memory>
#include <utility>

#include "game/base/DebugUtil.h"
#include "game/base/RoutineHost.h"
#include "game/net/NetText.h"
#include "game/net/ServerAnswer.h"
#include "game/net/ServerUrl.h"
#include "game/profile/UserQuaroManager.h"
#include "protocol/Protocol.h"
#include "runtime/core/Log.h"
#include "runtime/routine/Routine.h"
#include "runtime/services/HttpSystem.h"

namespace {

using Exchange = HttpQuaroManager::Exchange;

// The development log quotes requests and answers only in development mode, and never the
// player's account details.
void DevLine(const std::string& head, const std::string& text) {
  if (runtime::Log::DevMode()) DebugUtil::Log(head + NetText::ForLog(text));
}

std::string SignCount() {
  if (!UserQuaroManager::HasInstance()) return {};
  const auto& record = UserQuaroManager::Instance().Record();
  return record && record->SignCount ? *record->SignCount : std::string();
}

std::string MarkerCode() {
  const auto& get = HttpQuaroManager::Instance().GetMarkerCode;
  return get ? get() : std::string();
}

runtime::HttpRequest MakeRequest(const Exchange& ex, bool gameHeaders) {
  runtime::HttpRequest request;
  request.method = ex.method;
  request.url = ex.url;
  if (gameHeaders) {
    request.headers.push_back({protocol::header::kProductCode, MarkerCode()});
    request.headers.push_back({protocol::header::kSignCount, SignCount()});
    if (const auto& clock = HttpQuaroManager::Instance().TestClock)
      request.headers.push_back({protocol::header::kTestTime, std::to_string(clock())});
    if (!ex.idempotencyKey.empty()) request.headers.push_back({protocol::header::kIdempotencyKey, ex.idempotencyKey});
  }
  request.headers.push_back({protocol::header::kContentType, protocol::header::kJsonContentType});
  request.body = ex.json;  // empty: no body
  request.timeoutSeconds = ex.timeoutSeconds;
  return request;
}

// One attempt: the HTTP client gives its result to the routine waiting on it.
runtime::Later<runtime::HttpResult> Send(runtime::HttpRequest request) {
  runtime::Later<runtime::HttpResult> answer;
  runtime::GameHttpClient().Send(std::move(request), answer.Giver());
  return answer;
}

void Deliver(const HttpQuaroManager::Callback& callback, const runtime::HttpResult& result) {
  if (!callback) return;
  callback(NetText::DecodeUtf8(result.body), std::vector<uint8_t>(result.body.begin(), result.body.end()));
}

void DeliverNothing(const HttpQuaroManager::Callback& callback) {
  if (callback) callback(std::nullopt, std::nullopt);
}

// The diagnostic of a delivered answer: a failure code with a message is worth an error line,
// even though the answer is handed on.
void CheckAnswerHeader(const Exchange& ex, const std::string& text) {
  runtime::json::Json parsed;
  if (!ServerAnswer::Parse(text, parsed, nullptr)) return;
  ServerAnswer::LogFailure(ex.url, ex.json, text, parsed);
}

// The routine of RequestServerData and RequestUrl: the attempts, then the text to the callback.
runtime::Routine DeliverRoutine(Exchange ex, HttpQuaroManager::Callback callback) {
  std::optional<runtime::HttpResult> result;
  co_await HttpQuaroManager::Attempts(ex, result);
  if (!result) {
    DeliverNothing(callback);
    co_return;
  }
  if (ex.gameHeaders) CheckAnswerHeader(ex, NetText::DecodeUtf8(result->body));
  Deliver(callback, *result);
}

}  // namespace

runtime::Routine HttpQuaroManager::Attempts(Exchange ex, std::optional<runtime::HttpResult>& result) {
  std::string why;
  if (!ServerUrl::IsAllowed(ex.url, &why)) {
    // A refused URL still answers on a later frame, like any other exchange.
    runtime::Log::Error("RequestAsync refused ==> url:" + NetText::Clip(ex.url, 512) + " error:" + why);
    co_await runtime::NextFrame{};
    co_return;
  }
  // The game's requests quote themselves in the development log only; the plain ones in
  // information lines, and they have one attempt more.
  const int lastCount = ex.gameHeaders ? 1 : 0;
  while (true) {
    if (ex.gameHeaders)
      DevLine("RequestAsync ==> url:" + ex.url + " json:", ex.json);
    else
      runtime::Log::Info("RequestAsync ==> url:" + ex.url + " json:" + NetText::ForLog(ex.json));
    runtime::HttpResult answer = co_await Send(MakeRequest(ex, ex.gameHeaders));
    if (!ex.gameHeaders)
      runtime::Log::Info("RequestAsync Result ==> url:" + ex.url + " json:" + NetText::ForLog(NetText::DecodeUtf8(answer.body)));
    else if (runtime::Log::DevMode())
      DevLine("RequestAsync Result ==> url:" + ex.url + " json:", NetText::DecodeUtf8(answer.body));
    if (answer.IsOk()) {
      result = std::move(answer);
      co_return;
    }
    // A server that does not answer is no fault of the game: each attempt is a development line,
    // and a request that got no answer at all one warning.
    const std::string line = "RequestAsync Fail ==> url:" + ex.url + " error:" + answer.error +
                             (ex.gameHeaders ? " requestCount:" + std::to_string(ex.requestCount) : std::string());
    ex.requestCount -= 1;
    if (ex.requestCount < lastCount) {
      runtime::Log::Warning(line + " (no attempt left)");
      co_return;
    }
    runtime::Log::Dev(line);
  }
}

bool HttpQuaroManager::Start(runtime::Routine routine, const std::string& url) {
  if (RoutineHost::Start(std::move(routine))) return true;
  // Without the start-up component no routine can carry the exchange; the caller still hears.
  std::string why;
  if (ServerUrl::IsAllowed(url, &why))
    runtime::Log::Error("RequestAsync ==> url:" + url + " error:no GameStart to run the request on");
  else
    runtime::Log::Error("RequestAsync refused ==> url:" + NetText::Clip(url, 512) + " error:" + why);
  return false;
}

bool HttpQuaroManager::SetBaseUrl(const std::string& url, std::string* error) {
  std::string base = url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  std::string why;
  if (!ServerUrl::IsAllowedBase(base, &why)) {
    runtime::Log::Error("HttpQuaroManager: server URL " + NetText::Clip(url, 512) + " refused: " + why +
                        "; keeping " + _baseUrl);
    if (error) *error = why;
    return false;
  }
  _baseUrl = std::move(base);
  return true;
}

HttpQuaroManager::Exchange HttpQuaroManager::ServerExchange(const std::string& url, const std::string& json,
                                                            const std::string& method, int requestCount) const {
  return Exchange{url, json, method, requestCount, RequestTimeoutSeconds, true, {}};
}

void HttpQuaroManager::RequestServerData(const std::string& url, const std::string& json, Callback callback,
                                         const std::string& method, int requestCount) {
  const Exchange ex = ServerExchange(url, json, method, requestCount);
  if (!Start(DeliverRoutine(ex, callback), url)) DeliverNothing(callback);
}

void HttpQuaroManager::RequestUrl(const std::string& url, const std::string& json, Callback callback,
                                  const std::string& method, int requestCount) {
  const Exchange ex{url, json, method, requestCount, UrlTimeoutSeconds, false, {}};
  if (!Start(DeliverRoutine(ex, callback), url)) DeliverNothing(callback);
}
