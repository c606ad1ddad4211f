#pragma once
// The values the crash writer stores: each says its own sequence number and length and carries a
// check sum, so a torn or mixed value is told apart from a complete one.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace servicestest {

inline std::uint64_t CrashValueSum(std::string_view payload) {
  std::uint64_t h = 1469598103934665603ULL;  // FNV-1a
  for (unsigned char c : payload) h = (h ^ c) * 1099511628211ULL;
  return h;
}

inline std::string CrashValuePayload(std::uint64_t seq) {
  // Sizes swing between 1 KB and ~61 KB so writes cover one page and many.
  const std::size_t length = 1000 + static_cast<std::size_t>((seq * 7919) % 60000);
  std::string payload(length, ' ');
  std::uint64_t x = seq * 0x9e3779b97f4a7c15ULL + 1;
  for (auto& c : payload) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    c = static_cast<char>('a' + x % 26);
  }
  return payload;
}

inline std::string MakeCrashValue(std::uint64_t seq) {
  const std::string payload = CrashValuePayload(seq);
  return "seq=" + std::to_string(seq) + ";len=" + std::to_string(payload.size()) + ";" + payload +
         ";sum=" + std::to_string(CrashValueSum(payload));
}

// The sequence number of a complete, untorn value; none for anything else.
inline std::optional<std::uint64_t> ParseCrashValue(std::string_view value) {
  if (value.substr(0, 4) != "seq=") return std::nullopt;
  const auto semi = value.find(';');
  if (semi == std::string_view::npos) return std::nullopt;
  std::uint64_t seq = 0;
  try {
    seq = std::stoull(std::string(value.substr(4, semi - 4)));
  } catch (...) {
    return std::nullopt;
  }
  if (value != MakeCrashValue(seq)) return std::nullopt;
  return seq;
}

}  // namespace servicestest
