#include "server/AccessLog.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>

namespace server {
namespace {

// The path is outside input: keep it on one line and short.
void AppendClean(std::string& out, std::string_view text, std::size_t max) {
  std::size_t n = 0;
  for (char c : text) {
    if (n++ == max) {
      out += "...";
      return;
    }
    const auto u = static_cast<unsigned char>(c);
    out += (u < 0x21 || u > 0x7e) ? '?' : c;
  }
  if (text.empty()) out += '-';
}

}  // namespace

std::string AccessLog::Tag(const Key& key, std::string_view playerUuid) {
  if (playerUuid.empty()) return "-";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(playerUuid.data()),
           playerUuid.size(), digest, &size) == nullptr || size < 6)
    return "?";
  static const char* digits = "0123456789abcdef";
  std::string tag;
  for (unsigned int i = 0; i < 6; ++i) {
    tag += digits[digest[i] >> 4];
    tag += digits[digest[i] & 15];
  }
  return tag;
}

std::string AccessLog::Line(std::string_view method, std::string_view path, int status, std::string_view resCode,
                            double latencyMs, std::string_view player, long long nowMs) {
  const std::time_t seconds = static_cast<std::time_t>(nowMs / 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(nowMs % 1000));
  std::string line = stamp;
  line += ' ';
  AppendClean(line, method, 16);
  line += ' ';
  AppendClean(line, path, 200);
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, " %d ", status);
  line += numbers;
  AppendClean(line, resCode, 32);
  if (latencyMs >= 0)
    std::snprintf(numbers, sizeof numbers, " %.3fms player=", latencyMs);
  else
    std::snprintf(numbers, sizeof numbers, " -ms player=");
  line += numbers;
  AppendClean(line, player, 64);
  line += '\n';
  return line;
}

void AccessLog::Write(std::string_view method, std::string_view path, int status, std::string_view resCode,
                      double latencyMs, std::string_view player) {
  if (_fd < 0) return;
  const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  WriteText(Line(method, path, status, resCode, latencyMs, PlayerTag(player), nowMs));
}

void AccessLog::WriteText(std::string_view text) {
  if (_fd < 0) return;
  std::lock_guard lock(_mutex);
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(_fd, text.data() + written, text.size() - written);
    if (n <= 0) return;  // a full disk or closed pipe must not stop the game server
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace server
