// Any header line from a server: parsed into a sane header or refused, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runtime/services/HttpHeaderParse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  if (const auto status = runtime::http_detail::ParseStatusLine(line)) {
    if (status->status < 0 || status->status > 999) std::abort();
  }
  if (const auto header = runtime::http_detail::ParseHeaderLine(line)) {
    if (header->name.empty() || header->name.find(':') != std::string::npos) std::abort();
    const std::string& v = header->value;
    if (!v.empty() && (v.front() == ' ' || v.back() == ' ' || v.back() == '\n')) std::abort();
  }
  return 0;
}
