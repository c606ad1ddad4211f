#include "game/net/RequestKey.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

namespace RequestKey {

std::string New() {
  thread_local std::mt19937_64 engine{[] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }()};
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  char text[40];
  std::snprintf(text, sizeof text, "\"%012llx-%016llx\"", static_cast<unsigned long long>(ms) & 0xffffffffffffull,
                static_cast<unsigned long long>(engine()));
  return text;
}

}  // namespace RequestKey
