#pragma once
// FNV-1a, the server's one cheap hash of text: the fingerprints and player tags of request keys
// kept in the database, the seeds of the amount draws, the tags of keys in flight. What the
// database keeps stays comparable only while this stays as it is.
#include <cstdint>
#include <string_view>

namespace server {

inline constexpr std::uint64_t kFnvStart = 0xcbf29ce484222325ull;

// `hash` carried on over the bytes of `text`.
inline std::uint64_t Fnv1a(std::string_view text, std::uint64_t hash = kFnvStart) {
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
  return hash;
}

}  // namespace server
