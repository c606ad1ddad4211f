#pragma once
// A server answer read once on its way to its caller: the text is parsed into one JSON tree, the
// envelope's diagnostic line is taken from that tree and the typed answer is read from it.
// ParseCount counts the parses, so a test can see that each answer is parsed once.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "game/net/AnswerChecks.h"
#include "game/net/NetText.h"
#include "game/net/S2CRecordsJson.h"
#include "runtime/core/Log.h"
#include "runtime/services/HttpTypes.h"
#include "runtime/services/Json.h"

namespace ServerAnswer {

// Parses an answer text; false for an empty text (not counted) and for text that is not JSON
// (the reason in *why, when given).
bool Parse(const std::string& text, runtime::json::Json& out, std::string* why);
// How many answer texts have been parsed since the process started.
std::size_t ParseCount();

// The diagnostic of an answer: a failure code with a message is worth an error line quoting the
// request and the answer, even though the answer is handed on; an ordinary refusal of the server
// (IsOrdinaryRefusal) only an information line with its code and message.
bool IsOrdinaryRefusal(std::string_view code);
void LogFailure(const std::string& url, const std::string& requestJson, const std::string& text,
                const runtime::json::Json& parsed);

// The typed answer of an exchange: none when there was no answer or its body is empty; none with
// an error line when the body is not a JSON object; otherwise the keys that match fields are read
// (others are ignored, missing ones keep their defaults) and an envelope's Init runs; none with
// an error line when what it carries fails its checks (AnswerChecks.h). Whether the answer is a
// success is the caller's business.
template <class TAnswer>
std::shared_ptr<TAnswer> Decode(const std::optional<runtime::HttpResult>& result, const std::string& url,
                                const std::string& requestJson, const std::string& path) {
  if (!result) return nullptr;
  const std::string text = NetText::DecodeUtf8(result->body);
  if (text.empty()) return nullptr;
  runtime::json::Json parsed;
  std::string why;
  if (!Parse(text, parsed, &why) || !parsed.is_object()) {
    runtime::Log::Error("RequestQuaroManager: the answer of " + path + " is not a JSON object" +
                        (why.empty() ? std::string() : " (" + why + ")") + "; taken as no answer");
    return nullptr;
  }
  LogFailure(url, requestJson, text, parsed);
  auto answer = std::make_shared<TAnswer>();
  runtime::json::ReadValue(parsed, *answer);
  if constexpr (std::is_base_of_v<S2CBase, TAnswer>) answer->Init();
  // What the game would keep must be sound: a bad answer is no answer.
  if (const std::string problem = AnswerChecks::Problem(*answer); !problem.empty()) {
    runtime::Log::Error("RequestQuaroManager: the answer of " + path + " is refused: " + problem +
                        "; taken as no answer");
    return nullptr;
  }
  return answer;
}

}  // namespace ServerAnswer
