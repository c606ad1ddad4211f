// What the server itself does with a request once the HTTP library has framed it: the target
// routed to an operation, the body read as the game's record. Any bytes: an operation whose
// path is exactly the target's, a body read or refused with a reason, never a crash. The input
// is a request as sent ("POST /vendra/pop/award/action HTTP/1.1", headers, a blank line, the
// body); a line alone is the target, the rest the body.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/GameService.h"
#include "server/Wire.h"

namespace {

std::string_view TargetOf(std::string_view line) {
  const std::size_t first = line.find(' ');
  if (first == std::string_view::npos) return line;
  line.remove_prefix(first + 1);
  return line.substr(0, line.find(' '));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace server;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::size_t lineEnd = text.find('\n');
  const std::string_view target = TargetOf(text.substr(0, lineEnd));
  std::string_view body;
  if (const std::size_t blank = text.find("\r\n\r\n"); blank != std::string_view::npos)
    body = text.substr(blank + 4);
  else if (lineEnd != std::string_view::npos)
    body = text.substr(lineEnd + 1);

  const std::string_view path = target.substr(0, target.find('?'));
  if (path.substr(0, wire::kBasePath.size()) == wire::kBasePath) {
    const auto op = wire::OperationForPath(path.substr(wire::kBasePath.size()));
    if (op && wire::PathOf(*op) != path.substr(wire::kBasePath.size())) std::abort();
  }

  const wire::BodyParse parsed = wire::ParseRequestBody(body);
  if (parsed.body.has_value() == !parsed.error.empty()) std::abort();
  if (parsed.body) {
    const wire::RequestBody& b = *parsed.body;
    for (const auto* field : {&b.prdCode, &b.appUuid, &b.country, &b.userName, &b.userEmail, &b.cellPhoneNumber,
                              &b.extInfo})
      if (*field && (*field)->size() > 512) std::abort();
    // What an answer repeats of a request must always be writable.
    const bool isId = b.appUuid && GameService::IsPlayerId(*b.appUuid);
    const std::string answer =
        wire::WriteAnswer(wire::S2CBase{"SUC-ERR", b.country.value_or(""), 0},
                          wire::RegisterS2CData{isId ? *b.appUuid : b.prdCode.value_or("")});
    if (answer.empty() || answer.front() != '{') std::abort();
  }
  return 0;
}
