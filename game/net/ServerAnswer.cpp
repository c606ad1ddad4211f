/*
 * Parses answer texts with a running count and logs failed envelopes. Decode in the header calls
 * Parse first and passes the resulting tree to LogFailure.
 */
#include "game/net/ServerAnswer.h"

#include <atomic>

namespace ServerAnswer {
namespace {
std::atomic<std::size_t> g_parses{0};
}  // namespace

bool Parse(const std::string& text, runtime::json::Json& out, std::string* why) {
  if (text.empty()) return false;
  ++g_parses;
  return runtime::json::ParseText(text, out, why);
}

std::size_t ParseCount() { return g_parses.load(); }

void LogFailure(const std::string& url, const std::string& requestJson, const std::string& text,
                const runtime::json::Json& parsed) {
  if (!parsed.is_object()) return;
  // Only the envelope is read, so one check serves every operation. A message without a resCode is
  // logged as a failure; a failure without a message is not logged.
  S2CBase header;
  runtime::json::ReadValue(parsed, header);
  if (!header.resMsg.empty() && !header.IsSuccess())
    runtime::Log::Error("RequestAsync ==> url:" + url + " json:" + NetText::ForLog(requestJson) +
                        " Back:" + NetText::ForLog(text));
}

}  // namespace ServerAnswer
