#include "game/net/HttpQuaroManager.h"

#include <memory>
#include <utility>

#include "game/base/DebugUtil.h"
#include "game/base/RoutineHost.h"
#include "game/net/NetText.h"
#include "game/net/S2CRecordsJson.h"
#include "game/net/ServerUrl.h"
#include "game/profile/UserQuaroManager.h"
#include "runtime/core/Log.h"
#include "runtime/routine/Routine.h"
#include "runtime/services/HttpSystem.h"

namespace {

constexpr const char* kContentType = "application/json;charset=utf-8";

// One exchange: what it sends and how many attempts it has left.
struct Exchange {
  std::string url;
  std::string json;
  HttpQuaroManager::Callback callback;
  std::string method;
  int requestCount = 0;
  double timeoutSeconds = 10.0;
};

// What an attempt's HTTP callback leaves for the routine, which checks it once per frame.
struct Attempt {
  bool done = false;
  runtime::HttpResult result;
};

// The development log quotes requests and answers only in development mode, and never the
// player's account details.
void DevLine(const std::string& head, const std::string& text) {
  if (runtime::Log::DevMode()) DebugUtil::Log(head + NetText::ForLog(text));
}

std::string SignCount() {
  if (!UserQuaroManager::HasInstance()) return {};
  const auto& record = UserQuaroManager::Instance().UserData;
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
    request.headers.push_back({"ref-prdt-code", MarkerCode()});
    request.headers.push_back({"ref-sign-count", SignCount()});
  }
  request.headers.push_back({"Content-Type", kContentType});
  request.body = ex.json;  // empty: no body
  request.timeoutSeconds = ex.timeoutSeconds;
  return request;
}

std::shared_ptr<Attempt> Send(runtime::HttpRequest request) {
  auto attempt = std::make_shared<Attempt>();
  runtime::GameHttpClient().Send(std::move(request), [attempt](const runtime::HttpResult& result) {
    attempt->result = result;
    attempt->done = true;
  });
  return attempt;
}

void Deliver(const Exchange& ex, const runtime::HttpResult& result, const std::string& text) {
  if (!ex.callback) return;
  ex.callback(text, std::vector<uint8_t>(result.body.begin(), result.body.end()));
}

void DeliverNothing(const Exchange& ex) {
  if (ex.callback) ex.callback(std::nullopt, std::nullopt);
}

// A refused URL still answers on a later frame, like any other exchange.
runtime::Routine Refused(Exchange ex) {
  co_await runtime::NextFrame{};
  DeliverNothing(ex);
}

// The diagnostic of a delivered answer: a failure code with a message is worth an error line,
// even though the answer is handed on.
void CheckAnswerHeader(const Exchange& ex, const std::string& text) {
  if (text.empty()) return;
  runtime::json::Json parsed;
  if (!runtime::json::ParseText(text, parsed) || !parsed.is_object()) return;
  S2CBase header;
  runtime::json::ReadValue(parsed, header);
  if (!header.resMsg.empty() && !header.IsSuccess())
    runtime::Log::Error("RequestAsync ==> url:" + ex.url + " json:" + NetText::ForLog(ex.json) +
                        " Back:" + NetText::ForLog(text));
}

runtime::Routine ServerDataRoutine(Exchange ex) {
  while (true) {
    DevLine("RequestAsync ==> url:" + ex.url + " json:", ex.json);
    std::shared_ptr<Attempt> attempt = Send(MakeRequest(ex, true));
    co_await runtime::WaitUntil{[attempt] { return attempt->done; }};
    const runtime::HttpResult& result = attempt->result;
    const std::string text = NetText::DecodeUtf8(result.body);
    DevLine("RequestAsync Result ==> url:" + ex.url + " json:", text);
    if (result.IsOk()) {
      CheckAnswerHeader(ex, text);
      Deliver(ex, result, text);
      co_return;
    }
    runtime::Log::Error("RequestAsync Fail ==> url:" + ex.url + " error:" + result.error +
                        " requestCount:" + std::to_string(ex.requestCount));
    ex.requestCount -= 1;
    if (ex.requestCount <= 0) {
      DeliverNothing(ex);
      co_return;
    }
  }
}

runtime::Routine UrlRoutine(Exchange ex) {
  while (true) {
    runtime::Log::Info("RequestAsync ==> url:" + ex.url + " json:" + NetText::ForLog(ex.json));
    std::shared_ptr<Attempt> attempt = Send(MakeRequest(ex, false));
    co_await runtime::WaitUntil{[attempt] { return attempt->done; }};
    const runtime::HttpResult& result = attempt->result;
    const std::string text = NetText::DecodeUtf8(result.body);
    runtime::Log::Info("RequestAsync Result ==> url:" + ex.url + " json:" + NetText::ForLog(text));
    if (result.IsOk()) {
      Deliver(ex, result, text);
      co_return;
    }
    runtime::Log::Error("RequestAsync Fail ==> url:" + ex.url + " error:" + result.error);
    ex.requestCount -= 1;
    if (ex.requestCount < 0) {
      DeliverNothing(ex);
      co_return;
    }
  }
}

void Start(Exchange ex, runtime::Routine (*routine)(Exchange)) {
  const bool hosted = RoutineHost::Get() != nullptr;
  std::string why;
  if (!ServerUrl::IsAllowed(ex.url, &why)) {
    runtime::Log::Error("RequestAsync refused ==> url:" + NetText::Clip(ex.url, 512) + " error:" + why);
    if (hosted) {
      RoutineHost::Start(Refused(std::move(ex)));
      return;
    }
    DeliverNothing(ex);
    return;
  }
  if (!hosted) {
    // Without the start-up component no routine can carry the exchange; the caller still hears.
    runtime::Log::Error("RequestAsync ==> url:" + ex.url + " error:no GameStart to run the request on");
    DeliverNothing(ex);
    return;
  }
  RoutineHost::Start(routine(std::move(ex)));
}

}  // namespace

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

void HttpQuaroManager::RequestServerData(const std::string& url, const std::string& json, Callback callback,
                                         const std::string& method, int requestCount) {
  Start(Exchange{url, json, std::move(callback), method, requestCount, RequestTimeoutSeconds}, &ServerDataRoutine);
}

void HttpQuaroManager::RequestUrl(const std::string& url, const std::string& json, Callback callback,
                                  const std::string& method, int requestCount) {
  Start(Exchange{url, json, std::move(callback), method, requestCount, UrlTimeoutSeconds}, &UrlRoutine);
}
