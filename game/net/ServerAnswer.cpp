#include "game/net/ServerAnswer.h"

#include <atomic>

#include "protocol/Protocol.h"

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

bool IsOrdinaryRefusal(std::string_view code) {
  namespace c = protocol::code;
  for (std::string_view refusal : {c::kNoOffer, c::kAlreadyClaimed, c::kDrawRefused, c::kWithdrawRefused, c::kRateLimited,
                                   c::kRegistrationLimited, c::kUploadTooSoon, c::kUploadDayLimit, c::kAccountTooNew})
    if (code == refusal) return true;
  return false;
}

void LogFailure(const std::string& url, const std::string& requestJson, const std::string& text,
                const runtime::json::Json& parsed) {
  if (!parsed.is_object()) return;
  S2CBase header;
  runtime::json::ReadValue(parsed, header);
  if (header.resMsg.empty() || header.IsSuccess()) return;
  // The server's ordinary refusals (a withdrawal not yet due, a reward already claimed, a limit
  // reached) are part of play: one information line with the code and the server's words. Any
  // other failure is a fault somewhere, logged with the exchange.
  if (IsOrdinaryRefusal(header.resCode)) {
    runtime::Log::Info("RequestAsync ==> url:" + url + " refused: " + NetText::Clip(header.resCode, 64) + " (" +
                       NetText::Clip(header.resMsg, 200) + ")");
    return;
  }
  runtime::Log::Error("RequestAsync ==> url:" + url + " json:" + NetText::ForLog(requestJson) +
                      " Back:" + NetText::ForLog(text));
}

}  // namespace ServerAnswer
