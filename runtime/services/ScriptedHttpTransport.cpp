/*
 * Plays back prepared HTTP results in place of a network. Answers queue up in a script; Start
 * takes the first one that fits and parks it with a countdown, and Collect hands it over once that
 * runs out. The result is chosen at Start, so an answer scripted later cannot reach a request
 * already in flight.
 */
#include "runtime/services/ScriptedHttpTransport.h"

namespace runtime {

HttpResult ScriptedHttpTransport::Ok(std::string body, int status, std::vector<HttpHeader> headers) {
  HttpResult result;
  result.kind = HttpResultKind::Ok;
  result.status = status;
  result.body = std::move(body);
  result.headers = std::move(headers);
  return result;
}

HttpResult ScriptedHttpTransport::HttpStatus(int status, std::string body) {
  HttpResult result;
  result.kind = status >= 400 ? HttpResultKind::HttpError : HttpResultKind::Ok;
  result.status = status;
  result.body = std::move(body);
  if (status >= 400) result.error = "HTTP " + std::to_string(status);
  return result;
}

HttpResult ScriptedHttpTransport::Failure(HttpResultKind kind, std::string error) {
  HttpResult result;
  result.kind = kind;
  result.error = std::move(error);
  return result;
}

void ScriptedHttpTransport::Answer(HttpResult result, int afterPolls) {
  // An empty urlPart is found at position 0 of any URL, so this entry fits every request.
  _script.push_back({std::string(), std::move(result), afterPolls});
}

void ScriptedHttpTransport::AnswerUrl(std::string urlPart, HttpResult result, int afterPolls) {
  _script.push_back({std::move(urlPart), std::move(result), afterPolls});
}

void ScriptedHttpTransport::Start(HttpExchangeId id, HttpRequest request) {
  InFlightExchange exchange{id, Failure(HttpResultKind::ConnectionFailed, "no scripted answer for " + request.url), 0};
  for (auto it = _script.begin(); it != _script.end(); ++it) {
    if (request.url.find(it->urlPart) == std::string::npos) continue;
    exchange.result = std::move(it->result);
    exchange.pollsLeft = it->afterPolls;
    // Erasing invalidates the iterator, so the loop must stop here.
    _script.erase(it);
    break;
  }
  _requests.push_back(std::move(request));
  _inFlight.push_back(std::move(exchange));
}

void ScriptedHttpTransport::Collect(std::vector<HttpFinished>& finished) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < _inFlight.size(); ++i) {
    InFlightExchange& exchange = _inFlight[i];
    if (exchange.pollsLeft <= 0) {
      finished.push_back({exchange.id, std::move(exchange.result)});
    } else {
      // With afterPolls 2, two calls count down to 0 and the third delivers.
      --exchange.pollsLeft;
      // Survivors slide down in order; the test avoids moving an element onto itself.
      if (kept != i) _inFlight[kept] = std::move(exchange);
      ++kept;
    }
  }
  _inFlight.resize(kept);
}

void ScriptedHttpTransport::Wait(double) { ++_waitCalls; }

}  // namespace runtime
