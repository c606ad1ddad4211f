#pragma once
// One operation of ServerOperations.h, exchanged with the server: the operation's body goes to
// the base URL + its path as a POST of three attempts; the exchange's routine sleeps on each
// attempt until the HTTP client hands over the result, then the answer is decoded once into the
// operation's answer (ServerAnswer.h).
//
//   ServerCall(ServerOperations::kMergeReward, [](std::shared_ptr<MergeRewardQuaroS2C> answer) {...});
//   std::shared_ptr<MergeRewardQuaroS2C> answer = co_await ServerCall(ServerOperations::kMergeReward);
//
// The answer is none when no attempt succeeded or the body is not a JSON object. It is handed on
// later, on the main thread, except without a RoutineHost to run the exchange on: then it is none
// at once.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "game/net/HttpQuaroManager.h"
#include "game/net/RequestKey.h"
#include "game/net/RequestWatch.h"
#include "game/net/ServerAnswer.h"
#include "game/net/ServerOperations.h"
#include "runtime/routine/Routine.h"

namespace ServerCallDetail {

template <class TAnswer>
runtime::Routine Exchange(HttpQuaroManager::Exchange ex, std::string path,
                          std::function<void(std::shared_ptr<TAnswer>)> done) {
  std::optional<runtime::HttpResult> result;
  co_await HttpQuaroManager::Attempts(ex, result);
  std::shared_ptr<TAnswer> answer = ServerAnswer::Decode<TAnswer>(result, ex.url, ex.json, path);
  // An answer that cannot be read (cut off, not JSON) tells the game nothing, as none does.
  RequestOutcome outcome{protocol::OperationForPath(path).value_or(protocol::Operation::Logon), ex.idempotencyKey,
                         answer != nullptr, {}};
  if constexpr (requires { answer->resCode; }) {
    if (answer) outcome.resCode = answer->resCode;
  }
  RequestWatch::Heard(outcome);
  if (done) done(std::move(answer));
}

}  // namespace ServerCallDetail

// Hands the answer (or none) to `done`, which may be empty; `args` go to the operation's body.
template <class TAnswer, class... TArgs>
void ServerCall(const ServerOperation<TAnswer, TArgs...>& op,
                std::type_identity_t<std::function<void(std::shared_ptr<TAnswer>)>> done,
                std::type_identity_t<TArgs>... args) {
  HttpQuaroManager& http = HttpQuaroManager::Instance();
  const std::string path(op.Path());
  const std::string url = http.BaseUrl() + path;
  // The body is built now, from the record as it is when the call is made.
  auto ex = http.ServerExchange(url, op.body(args...), "POST", HttpQuaroManager::MaxRequestCount);
  // One key for the logical request: its attempts are one request to the server.
  if (protocol::idempotency::ChangesState(op.op)) ex.idempotencyKey = RequestKey::New();
  if (!HttpQuaroManager::Start(ServerCallDetail::Exchange<TAnswer>(std::move(ex), path, done), url) && done)
    done(nullptr);
}

// The same exchange, to await in a routine.
template <class TAnswer, class... TArgs>
runtime::Later<std::shared_ptr<TAnswer>> ServerCall(const ServerOperation<TAnswer, TArgs...>& op,
                                                    std::type_identity_t<TArgs>... args) {
  runtime::Later<std::shared_ptr<TAnswer>> answer;
  ServerCall<TAnswer, TArgs...>(op, answer.Giver(), args...);
  return answer;
}
