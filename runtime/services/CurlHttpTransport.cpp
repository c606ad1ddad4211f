/*
 * Runs HTTP exchanges over one curl multi handle and turns each outcome into an HttpFinished.
 * Start ties an Exchange to an easy handle and adds it to the multi handle; the transfer then
 * advances inside Collect, where curl calls OnHeader and OnBody to fill the result. A completed
 * transfer passes through Finish, Release and removal from the running map, in that order.
 * Failures before curl takes a transfer are queued, so they too reach the caller through Collect.
 * Wait only sleeps and moves nothing itself.
 */
#include "runtime/services/CurlHttpTransport.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <unordered_map>

#include "runtime/services/HttpHeaderParse.h"

namespace runtime {
namespace {

// Idle easy handles kept for the next exchanges (connections live in the multi handle).
constexpr std::size_t kSpareHandles = 8;

// curl's global setup has to precede the first multi handle; call_once lets several transports
// share it.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// curl holds raw pointers to this object, its error buffer and its body bytes, so it lives behind
// a unique_ptr and must neither move nor die while its transfer is active.
struct Exchange {
  HttpExchangeId id = 0;
  HttpRequest request;  // curl reads the body from here until the exchange ends
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  HttpResult result;
  std::size_t received = 0;
  std::size_t cap = 0;
  bool tooLarge = false;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

// Nothing resets the sum, so the headers of interim answers count too. With a cap of 1048576,
// 1048000 bytes received plus 1000 more make 1049000 and are refused; reaching the cap exactly is
// allowed.
bool CountBytes(Exchange& ex, std::size_t bytes) {
  ex.received += bytes;
  if (ex.received > ex.cap) {
    ex.tooLarge = true;
    return false;
  }
  return true;
}

// Returning fewer bytes than curl handed over aborts the transfer with a write error; tooLarge
// lets Finish tell this cause from others.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& ex = *static_cast<Exchange*>(user);
  const size_t bytes = size * count;
  if (!CountBytes(ex, bytes)) return 0;  // stops the transfer
  ex.result.body.append(data, bytes);
  return bytes;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& ex = *static_cast<Exchange*>(user);
  const size_t bytes = size * count;
  if (!CountBytes(ex, bytes)) return 0;
  const std::string_view line(data, bytes);
  if (auto status = http_detail::ParseStatusLine(line)) {
    // A new answer begins (after "100 Continue" or similar): only the last one's headers count.
    ex.result.headers.clear();
    ex.result.error = std::move(status->reason);  // the reason phrase, used for HttpError
  } else if (auto header = http_detail::ParseHeaderLine(line)) {
    ex.result.headers.push_back(std::move(*header));
  }
  return bytes;
}

// Timeouts are not in this list because Finish sorts them out before it asks.
bool IsConnectionFailure(CURLcode code) {
  switch (code) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_SSL_CONNECT_ERROR:
      return true;
    default:
      return false;
  }
}

}  // namespace

struct CurlHttpTransport::Impl {
  CurlHttpOptions options;
  CURLM* multi = nullptr;
  std::unordered_map<HttpExchangeId, std::unique_ptr<Exchange>> running;
  std::vector<HttpFinished> ready;  // finished before they reached curl
  std::vector<CURL*> spare;

  // Release can add to the spares, so running exchanges go first, then the spares, and the multi
  // handle last, when no easy handle is attached.
  ~Impl() {
    for (auto& [id, ex] : running) Release(*ex);
    for (CURL* easy : spare) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
  }

  // A spare still carries the options and pointers of its last exchange, so it is reset before
  // reuse. Null when curl cannot make a handle.
  CURL* TakeHandle() {
    if (spare.empty()) return curl_easy_init();
    CURL* easy = spare.back();
    spare.pop_back();
    curl_easy_reset(easy);
    return easy;
  }

  // The handle leaves the multi handle before the header list is freed, because curl reads that
  // list during the transfer. Nulling both pointers leaves a second call nothing to do.
  void Release(Exchange& ex) {
    if (ex.easy) {
      curl_multi_remove_handle(multi, ex.easy);
      if (spare.size() < kSpareHandles)
        spare.push_back(ex.easy);
      else
        curl_easy_cleanup(ex.easy);
      ex.easy = nullptr;
    }
    curl_slist_free_all(ex.headers);
    ex.headers = nullptr;
  }

  // Start returns nothing, so a failure is reported as a finished exchange under the same id.
  void FailEarly(HttpExchangeId id, std::string error) {
    HttpFinished done;
    done.id = id;
    done.result.kind = HttpResultKind::OtherError;
    done.result.error = std::move(error);
    ready.push_back(std::move(done));
  }

  bool Configure(Exchange& ex) {
    CURL* easy = ex.easy;
    const HttpRequest& request = ex.request;
    bool ok = true;
    // After the first refused option, ok stays false and the short circuit skips the rest. The
    // function is variadic, so each value must already have the type curl expects, hence 1L and
    // the casts.
    auto set = [&](CURLoption option, auto value) { ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK; };
    set(CURLOPT_URL, request.url.c_str());
    set(CURLOPT_PRIVATE, static_cast<void*>(&ex));
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 0L);
    set(CURLOPT_ERRORBUFFER, ex.errorBuffer);
    set(CURLOPT_WRITEFUNCTION, &OnBody);
    set(CURLOPT_WRITEDATA, static_cast<void*>(&ex));
    set(CURLOPT_HEADERFUNCTION, &OnHeader);
    set(CURLOPT_HEADERDATA, static_cast<void*>(&ex));
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxResponseBytes));
    // Zero or less sets no limit. Rounding up keeps a tiny limit from becoming 0, which curl reads
    // as none: 0.0002 s is 0.2 ms and becomes 1. The cap gives at most 86400000 ms, which fits a
    // 32-bit long.
    if (request.timeoutSeconds > 0) {
      const double ms = std::ceil(std::min(request.timeoutSeconds, 86400.0) * 1000.0);
      set(CURLOPT_TIMEOUT_MS, static_cast<long>(ms));
    }

    bool hasExpect = false;
    bool hasContentType = false;
    for (const auto& header : request.headers) {
      if (strcasecmp(header.name.c_str(), "Expect") == 0) hasExpect = true;
      if (strcasecmp(header.name.c_str(), "Content-Type") == 0) hasContentType = true;
      // "Name;" is curl's way to send a header with an empty value ("Name:" would remove it).
      const std::string line = header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
      // curl copies the line here, but CURLOPT_HTTPHEADER does not copy the list, which has to
      // last until Release.
      ex.headers = curl_slist_append(ex.headers, line.c_str());
    }
    // No "Expect: 100-continue" round trip before larger bodies.
    if (!hasExpect) ex.headers = curl_slist_append(ex.headers, "Expect:");
    // A body goes out with the type the caller named, or none: not curl's guess of a web form.
    if (!hasContentType) ex.headers = curl_slist_append(ex.headers, "Content-Type:");
    set(CURLOPT_HTTPHEADER, ex.headers);

    const std::string& method = request.method;
    if (method == "GET" && request.body.empty()) {
      set(CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
      set(CURLOPT_NOBODY, 1L);
    } else {
      // CURLOPT_CUSTOMREQUEST changes only the method word; the post fields make curl send a body,
      // so a PUT with 20 bytes goes out as PUT with those 20. An empty POST still states its size
      // of 0, and the explicit size lets a body hold NUL bytes.
      if (method == "POST") set(CURLOPT_POST, 1L); else set(CURLOPT_CUSTOMREQUEST, method.c_str());
      if (method == "POST" || !request.body.empty()) {
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        set(CURLOPT_POSTFIELDS, request.body.data());
      }
    }
    return ok;
  }

  HttpFinished Finish(Exchange& ex, CURLcode code) {
    long status = 0;
    curl_easy_getinfo(ex.easy, CURLINFO_RESPONSE_CODE, &status);
    HttpResult& result = ex.result;
    result.status = static_cast<int>(status);
    // OnHeader parked the reason phrase in result.error; taking it out leaves a successful result
    // with an empty error.
    const std::string reason = std::move(result.error);
    result.error.clear();
    const std::string curlText = ex.errorBuffer[0] ? std::string(ex.errorBuffer) : curl_easy_strerror(code);

    // Size comes first because a refusal by the callbacks arrives as a write error, which would
    // otherwise fall to the last branch with curl's text.
    if (ex.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
      result.kind = HttpResultKind::OtherError;
      result.error = "answer larger than " + std::to_string(options.maxResponseBytes) + " bytes";
    } else if (code == CURLE_OK) {
      // Redirects are not followed, so a 302 ends as Ok with status 302, while a 404 gives "HTTP
      // 404 Not Found" if the server sent that reason.
      if (status >= 400) {
        result.kind = HttpResultKind::HttpError;
        result.error = "HTTP " + std::to_string(status) + (reason.empty() ? "" : " " + reason);
      } else {
        result.kind = HttpResultKind::Ok;
      }
    } else if (code == CURLE_OPERATION_TIMEDOUT) {
      result.kind = HttpResultKind::Timeout;
      result.error = curlText;
    } else if (IsConnectionFailure(code)) {
      result.kind = HttpResultKind::ConnectionFailed;
      result.error = curlText;
    } else {
      result.kind = HttpResultKind::OtherError;
      result.error = curlText;
    }
    // Half an answer is no answer.
    if (result.kind != HttpResultKind::Ok && result.kind != HttpResultKind::HttpError) result.body.clear();
    return HttpFinished{ex.id, std::move(result)};
  }
};

CurlHttpTransport::CurlHttpTransport(const CurlHttpOptions& options) : _impl(std::make_unique<Impl>()) {
  GlobalInit();
  _impl->options = options;
  _impl->multi = curl_multi_init();
}

CurlHttpTransport::~CurlHttpTransport() = default;

void CurlHttpTransport::Start(HttpExchangeId id, HttpRequest request) {
  Impl& impl = *_impl;
  if (!impl.multi) {
    impl.FailEarly(id, "curl is not available");
    return;
  }
  auto ex = std::make_unique<Exchange>();
  ex->id = id;
  ex->request = std::move(request);
  ex->cap = impl.options.maxResponseBytes;
  ex->easy = impl.TakeHandle();
  if (!ex->easy) {
    impl.FailEarly(id, "curl cannot make a transfer");
    return;
  }
  if (!impl.Configure(*ex)) {
    impl.Release(*ex);
    impl.FailEarly(id, "curl refused the request's settings");
    return;
  }
  if (curl_multi_add_handle(impl.multi, ex->easy) != CURLM_OK) {
    // The multi handle did not take this transfer, so the handle is destroyed here instead of
    // passing through Release to the spares.
    curl_slist_free_all(ex->headers);
    ex->headers = nullptr;
    curl_easy_cleanup(ex->easy);
    ex->easy = nullptr;
    impl.FailEarly(id, "curl cannot start the transfer");
    return;
  }
  impl.running.emplace(id, std::move(ex));
}

void CurlHttpTransport::Collect(std::vector<HttpFinished>& finished) {
  Impl& impl = *_impl;
  for (auto& done : impl.ready) finished.push_back(std::move(done));
  impl.ready.clear();
  if (impl.running.empty()) return;

  int stillRunning = 0;
  curl_multi_perform(impl.multi, &stillRunning);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(impl.multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    Exchange* ex = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&ex));
    if (!ex) continue;
    // Code and id are copied first: removing the handle in Release invalidates the message, and
    // the erase destroys ex.
    const CURLcode code = message->data.result;
    const HttpExchangeId id = ex->id;
    finished.push_back(impl.Finish(*ex, code));
    impl.Release(*ex);
    impl.running.erase(id);
  }
}

void CurlHttpTransport::Wait(double maxSeconds) {
  Impl& impl = *_impl;
  if (!impl.ready.empty() || impl.running.empty()) return;
  // The negated test turns away NaN as well as zero and negative times.
  if (!(maxSeconds > 0)) return;
  const double ms = std::ceil(std::min(maxSeconds, 3600.0) * 1000.0);
  int events = 0;
  curl_multi_poll(impl.multi, nullptr, 0, static_cast<int>(ms), &events);
}

// Queued failures count as well, so a caller that checks for zero still comes to collect them.
std::size_t CurlHttpTransport::InFlight() const { return _impl->running.size() + _impl->ready.size(); }

}  // namespace runtime
