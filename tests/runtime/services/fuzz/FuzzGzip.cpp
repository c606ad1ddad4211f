// Any bytes gunzipped: an answer or an error, never a crash, a leak or more output than the cap;
// and the bytes gzipped and gunzipped come back unchanged.
#include <cstdint>
#include <cstdlib>

#include "runtime/services/Gzip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kCap = 1u << 20;
  const std::span<const std::uint8_t> bytes(data, size);
  std::string error;
  const auto out = runtime::Gzip::Decompress(bytes, &error, kCap);
  if (out && out->size() > kCap) std::abort();
  if (!out && error.empty()) std::abort();

  const int level = size > 0 ? static_cast<int>(data[0] % 11) - 1 : -1;
  const auto packed = runtime::Gzip::Compress(bytes, level);
  const auto back = runtime::Gzip::Decompress(packed, &error);
  if (!back || !std::equal(back->begin(), back->end(), bytes.begin(), bytes.end())) std::abort();
  return 0;
}
