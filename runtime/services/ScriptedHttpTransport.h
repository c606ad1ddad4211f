#pragma once
// A transport for unit tests: answers come from a script instead of a network.
//
//     auto transport = std::make_unique<ScriptedHttpTransport>();
//     ScriptedHttpTransport& script = *transport;
//     HttpClient client(std::move(transport));
//     script.AnswerUrl("/pop/config", ScriptedHttpTransport::Ok(R"({"resCode":"SUC-ERR"})"));
//     script.Answer(ScriptedHttpTransport::Failure(HttpResultKind::Timeout, "timed out"), 2);
//
// Each request takes the first scripted answer that fits it (in the order scripted) and is
// answered after that many more polls (0: on the next Poll). A request no answer fits fails
// with ConnectionFailed "no scripted answer", as a server that is not there would.
#include <deque>
#include <string>

#include "runtime/services/HttpTransport.h"

namespace runtime {

class ScriptedHttpTransport final : public HttpTransport {
public:
  static HttpResult Ok(std::string body, int status = 200, std::vector<HttpHeader> headers = {});
  static HttpResult HttpStatus(int status, std::string body = {});
  static HttpResult Failure(HttpResultKind kind, std::string error);

  // The next request of any URL gets `result`, `afterPolls` polls after it was sent.
  void Answer(HttpResult result, int afterPolls = 0);
  // The next request whose URL contains `urlPart` gets `result`.
  void AnswerUrl(std::string urlPart, HttpResult result, int afterPolls = 0);

  // Every request sent so far, in order.
  const std::vector<HttpRequest>& Requests() const { return _requests; }
  std::size_t ScriptedLeft() const { return _script.size(); }
  // Times Wait was called (a host that waits instead of spinning shows up here).
  int WaitCalls() const { return _waitCalls; }

  void Start(HttpExchangeId id, HttpRequest request) override;
  void Collect(std::vector<HttpFinished>& finished) override;
  void Wait(double maxSeconds) override;
  std::size_t InFlight() const override { return _inFlight.size(); }

private:
  struct Scripted {
    std::string urlPart;
    HttpResult result;
    int afterPolls = 0;
  };
  struct InFlightExchange {
    HttpExchangeId id;
    HttpResult result;
    int pollsLeft;
  };
  std::deque<Scripted> _script;
  std::vector<InFlightExchange> _inFlight;
  std::vector<HttpRequest> _requests;
  int _waitCalls = 0;
};

}  // namespace runtime
