#include "game/net/RequestKey.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace RequestKey {
namespace {
// 64 characters in ASCII order, so keys written with them sort as their numbers do.
constexpr char kDigits[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz";

void Append(std::string& out, std::uint64_t value, int digits) {
  for (int i = digits - 1; i >= 0; --i) out += kDigits[(value >> (6 * i)) & 63];
}
}  // namespace

std::string New() {
  thread_local std::mt19937_64 engine{[] {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }()};
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  std::string key = "\"";
  Append(key, static_cast<std::uint64_t>(ms), 8);  // 48 bits: past the year 10000
  Append(key, engine(), 11);                       // 64 random bits
  return key + "\"";
}

}  // namespace RequestKey
