#pragma once
// Reading the header lines of an HTTP answer as curl hands them over, one line at a time.
// Kept apart from the transport so it can be tested and fuzzed on its own.
#include <optional>
#include <string>
#include <string_view>

#include "runtime/services/HttpTypes.h"

namespace runtime::http_detail {

// "HTTP/1.1 404 Not Found\r\n" → 404 and "Not Found". None when the line is not a status line.
struct StatusLine {
  int status = 0;
  std::string reason;
};
std::optional<StatusLine> ParseStatusLine(std::string_view line);

// "Content-Type:  text/plain \r\n" → {"Content-Type", "text/plain"}. None for the blank line that
// ends the headers, a folded continuation line, or a line without a valid name and colon.
std::optional<HttpHeader> ParseHeaderLine(std::string_view line);

}  // namespace runtime::http_detail
