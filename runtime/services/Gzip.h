#pragma once
// Whole-buffer gzip (RFC 1952) compression and decompression.
//
// The table bundle ships gzipped; a damaged or hostile bundle must fail cleanly, so Decompress
// accepts only complete gzip streams (one member, or several written back to back), reports
// truncated, corrupt or trailing data as an error, and stops once the output passes its cap
// instead of inflating a small file into gigabytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

class Gzip {
public:
  static constexpr std::size_t kDefaultMaxOutput = 64u << 20;  // 64 MiB

  // Gzips the whole input. `level` is zlib's 0 (store) … 9 (smallest); -1 is zlib's default.
  static std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data, int level = -1);
  static std::vector<std::uint8_t> Compress(std::string_view data, int level = -1);

  // Gunzips the whole input. None (and the reason in *error) when the data is not a complete gzip
  // stream or would inflate to more than maxOutput bytes.
  static std::optional<std::vector<std::uint8_t>> Decompress(
      std::span<const std::uint8_t> data, std::string* error = nullptr,
      std::size_t maxOutput = kDefaultMaxOutput);
  static std::optional<std::vector<std::uint8_t>> Decompress(
      std::string_view data, std::string* error = nullptr,
      std::size_t maxOutput = kDefaultMaxOutput);
};

}  // namespace runtime
