#include "server/HttpRequest.h"

#include <charconv>

namespace server::http {
namespace {

bool IsTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-': case '.':
    case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Calls `each` with every comma-separated item of a header value, trimmed.
template <typename F>
void ForEachItem(std::string_view value, F&& each) {
  while (true) {
    const std::size_t comma = value.find(',');
    each(Trim(value.substr(0, comma)));
    if (comma == std::string_view::npos) return;
    value.remove_prefix(comma + 1);
  }
}

ParseResult Fail(int status, std::string message) {
  ParseResult r;
  r.state = ParseState::Error;
  r.status = status;
  r.message = std::move(message);
  return r;
}

// The end of the head: the index just past the empty line, or npos. Lines end in CRLF; a bare
// LF is taken as well.
std::size_t FindHeadEnd(std::string_view data) {
  std::size_t pos = 0;
  while (true) {
    const std::size_t lf = data.find('\n', pos);
    if (lf == std::string_view::npos) return std::string_view::npos;
    const std::size_t next = lf + 1;
    if (next < data.size() && data[next] == '\n') return next + 1;
    if (next + 1 < data.size() && data[next] == '\r' && data[next + 1] == '\n') return next + 2;
    if (next >= data.size() || (next + 1 >= data.size() && data[next] == '\r')) return std::string_view::npos;
    pos = next;
  }
}

// Splits the next line off `head`, without its line end.
std::string_view NextLine(std::string_view& head) {
  const std::size_t lf = head.find('\n');
  std::string_view line = head.substr(0, lf);
  head.remove_prefix(lf == std::string_view::npos ? head.size() : lf + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

std::string_view Request::Find(std::string_view lowerName) const {
  for (const Header& h : headers)
    if (h.name == lowerName) return h.value;
  return {};
}

ParseResult ParseRequest(std::string_view data, const Limits& limits, Request& out) {
  // Empty lines before a request are ignored (some clients send one after a body).
  std::size_t skipped = 0;
  while (skipped < data.size() && (data[skipped] == '\r' || data[skipped] == '\n') && skipped < 8) ++skipped;
  const std::string_view rest = data.substr(skipped);
  const std::size_t headEnd = FindHeadEnd(rest);
  if (headEnd == std::string_view::npos) {
    if (rest.size() > limits.maxHead) return Fail(431, "the request head is too large");
    return {};
  }
  if (headEnd > limits.maxHead) return Fail(431, "the request head is too large");

  std::string_view head = rest.substr(0, headEnd);
  out = Request{};

  // Request line: METHOD SP target SP HTTP/1.x
  const std::string_view line = NextLine(head);
  const std::size_t sp1 = line.find(' ');
  const std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp1 == std::string_view::npos || sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
    return Fail(400, "malformed request line");
  const std::string_view method = line.substr(0, sp1);
  const std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  const std::string_view version = line.substr(sp2 + 1);
  if (method.empty() || method.size() > 16) return Fail(400, "malformed request line");
  for (char c : method)
    if (!IsTokenChar(c)) return Fail(400, "malformed request line");
  if (target.empty() || target.front() != '/') return Fail(400, "the request target must be a path");
  for (char c : target) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return Fail(400, "malformed request target");
  }
  if (version.size() != 8 || version.substr(0, 5) != "HTTP/" || version[6] != '.' || version[5] < '0' ||
      version[5] > '9' || version[7] < '0' || version[7] > '9')
    return Fail(400, "malformed request line");
  if (version[5] != '1') return Fail(505, "only HTTP/1.0 and HTTP/1.1 are spoken here");
  out.method = std::string(method);
  out.target = std::string(target);
  out.path = std::string(target.substr(0, target.find('?')));
  out.minorVersion = version[7] == '0' ? 0 : 1;
  out.keepAlive = out.minorVersion == 1;

  bool haveLength = false;
  std::size_t length = 0;
  bool expectContinue = false;
  while (!head.empty()) {
    const std::string_view h = NextLine(head);
    if (h.empty()) break;
    if (h.front() == ' ' || h.front() == '\t') return Fail(400, "folded header lines are not accepted");
    const std::size_t colon = h.find(':');
    if (colon == std::string_view::npos || colon == 0) return Fail(400, "malformed header line");
    const std::string_view name = h.substr(0, colon);
    for (char c : name)
      if (!IsTokenChar(c)) return Fail(400, "malformed header name");
    const std::string_view value = Trim(h.substr(colon + 1));
    for (char c : value) {
      const auto u = static_cast<unsigned char>(c);
      if ((u < 0x20 && c != '\t') || u == 0x7f) return Fail(400, "control character in a header value");
    }
    Header header;
    header.name.resize(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) header.name[i] = Lower(name[i]);
    header.value = std::string(value);

    if (header.name == "content-length") {
      std::size_t n = 0;
      const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (value.empty() || ptr != value.data() + value.size() || value.front() == '+') {
        if (ec == std::errc::result_out_of_range) return Fail(413, "the request body is too large");
        return Fail(400, "malformed Content-Length");
      }
      if (ec == std::errc::result_out_of_range) return Fail(413, "the request body is too large");
      // Two different lengths would let a proxy and this server frame the stream differently.
      if (haveLength && n != length) return Fail(400, "conflicting Content-Length headers");
      haveLength = true;
      length = n;
    } else if (header.name == "transfer-encoding") {
      return Fail(501, "request bodies must be sent with a Content-Length");
    } else if (header.name == "connection") {
      ForEachItem(value, [&](std::string_view item) {
        if (EqualsIgnoreCase(item, "close")) out.keepAlive = false;
        else if (EqualsIgnoreCase(item, "keep-alive") && out.minorVersion == 0) out.keepAlive = true;
      });
    } else if (header.name == "expect") {
      if (!EqualsIgnoreCase(value, "100-continue")) return Fail(417, "unknown expectation");
      expectContinue = out.minorVersion == 1;
    }
    out.headers.push_back(std::move(header));
  }

  if (length > limits.maxBody) return Fail(413, "the request body is too large");
  const std::size_t total = skipped + headEnd + length;
  if (data.size() < total) {
    ParseResult r;
    r.headRead = true;
    r.size = total;
    r.expectContinue = expectContinue;
    return r;
  }
  out.body = std::string(data.substr(skipped + headEnd, length));
  ParseResult r;
  r.state = ParseState::Complete;
  r.size = total;
  r.headRead = true;
  return r;
}

std::string_view ReasonPhrase(int status) {
  switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 400: return "Bad Request";
    case 404: return "Not Found";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 417: return "Expectation Failed";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    default: return "Unknown";
  }
}

void WriteResponse(std::string& out, int status, std::string_view contentType, std::string_view body,
                   bool keepAlive, int minorVersion) {
  char number[32];
  out += minorVersion == 0 ? "HTTP/1.0 " : "HTTP/1.1 ";
  out.append(number, std::to_chars(number, number + sizeof number, status).ptr);
  out += ' ';
  out += ReasonPhrase(status);
  out += "\r\n";
  if (!contentType.empty()) {
    out += "Content-Type: ";
    out += contentType;
    out += "\r\n";
  }
  out += "Content-Length: ";
  out.append(number, std::to_chars(number, number + sizeof number, body.size()).ptr);
  out += "\r\n";
  if (!keepAlive) out += "Connection: close\r\n";
  else if (minorVersion == 0) out += "Connection: keep-alive\r\n";
  out += "\r\n";
  out += body;
}

}  // namespace server::http
