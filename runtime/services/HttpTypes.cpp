/*
 * Names result kinds for display and looks up response headers.
 */
#include "runtime/services/HttpTypes.h"

#include <strings.h>

namespace runtime {

const char* ToString(HttpResultKind kind) {
  switch (kind) {
    case HttpResultKind::Ok: return "Ok";
    case HttpResultKind::ConnectionFailed: return "ConnectionFailed";
    case HttpResultKind::Timeout: return "Timeout";
    case HttpResultKind::HttpError: return "HttpError";
    case HttpResultKind::OtherError: return "OtherError";
  }
  return "Unknown";
}

// Sizes are compared first because strncasecmp alone would accept a mere prefix. The pointer
// refers into headers, so changing that vector can invalidate it.
const std::string* HttpResult::FindHeader(std::string_view name) const {
  for (const auto& header : headers) {
    if (header.name.size() == name.size() &&
        strncasecmp(header.name.data(), name.data(), name.size()) == 0)
      return &header.value;
  }
  return nullptr;
}

}  // namespace runtime
