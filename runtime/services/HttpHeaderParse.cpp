/*
 * Turns one status or header line into a struct, or nullopt when its form is wrong. Both parsers
 * strip the line ending first and then refuse any CR, LF or NUL left inside. They work on views
 * into the caller's text and copy into strings only for the result, so nothing returned depends on
 * the input buffer.
 */
#include "runtime/services/HttpHeaderParse.h"

namespace runtime::http_detail {
namespace {

std::string_view TrimLineEnd(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool IsTokenChar(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

// A header line carries no line breaks or NUL bytes inside; one that does is not trusted.
bool HasControlBreaks(std::string_view line) {
  // The explicit length 3 keeps the NUL in the search set; built from the bare literal, the view
  // would end before it.
  return line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

std::optional<StatusLine> ParseStatusLine(std::string_view line) {
  line = TrimLineEnd(line);
  if (HasControlBreaks(line) || line.substr(0, 5) != "HTTP/") return std::nullopt;
  const auto space = line.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  std::string_view rest = line.substr(space + 1);
  if (rest.size() < 3) return std::nullopt;
  int status = 0;
  for (int i = 0; i < 3; ++i) {
    const char c = rest[static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return std::nullopt;
    status = status * 10 + (c - '0');
  }
  // A fourth digit is refused here: "HTTP/1.1 2000" fails, while "HTTP/2 200" passes with an empty
  // reason.
  if (rest.size() > 3 && rest[3] != ' ') return std::nullopt;
  StatusLine out;
  out.status = status;
  if (rest.size() > 4) out.reason = std::string(Trim(rest.substr(4)));
  return out;
}

std::optional<HttpHeader> ParseHeaderLine(std::string_view line) {
  line = TrimLineEnd(line);
  if (line.empty() || line.front() == ' ' || line.front() == '\t' || HasControlBreaks(line)) return std::nullopt;
  const auto colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::string_view name = line.substr(0, colon);
  // The name is not trimmed, so "Host : a" fails on the space before the colon. Only the first
  // colon splits, so a value may contain more.
  for (unsigned char c : name)
    if (!IsTokenChar(c)) return std::nullopt;
  return HttpHeader{std::string(name), std::string(Trim(line.substr(colon + 1)))};
}

}  // namespace runtime::http_detail
