/*
 * Writes one text line per request, with the player's id reduced to a keyed tag. Write reads the
 * clock, turns the id into its tag, lets Line put the text together and hands it to WriteText,
 * which does the output under the mutex. The hashing state is set up in the constructor and only
 * copied afterwards, so tags can be made on several threads at once without a lock.
 */
#include "server/AccessLog.h"

#include <openssl/evp.h>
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
    // A text of exactly max characters passes whole; one more character brings the dots, so 17
    // characters under a limit of 16 end as 16 and "...".
    if (n++ == max) {
      out += "...";
      return;
    }
    const auto u = static_cast<unsigned char>(c);
    // Spaces are replaced as well, because they separate the fields of a line.
    out += (u < 0x21 || u > 0x7e) ? '?' : c;
  }
  // An empty value still fills its place, so the later fields do not shift.
  if (text.empty()) out += '-';
}

}  // namespace

// HMAC-SHA256 with the key's two padded blocks hashed once: a tag then costs two copies of a
// hashing state and two short hashes, and takes no lock, where looking the digest up afresh for
// every line would serialise the loops on the crypto library's tables.
struct AccessLog::Hasher {
  EVP_MD* md = nullptr;
  EVP_MD_CTX* inner = nullptr;  // after (key ^ ipad)
  EVP_MD_CTX* outer = nullptr;  // after (key ^ opad)

  explicit Hasher(const Key& key) {
    md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    inner = EVP_MD_CTX_new();
    outer = EVP_MD_CTX_new();
    unsigned char innerPad[64];
    unsigned char outerPad[64];
    // SHA-256 works on blocks of 64 bytes and the key has 32, so HMAC fills bytes 32 to 63 with
    // zeros before the XOR.
    for (std::size_t i = 0; i < 64; ++i) {
      const unsigned char k = i < key.size() ? key[i] : 0;
      innerPad[i] = static_cast<unsigned char>(k ^ 0x36);
      outerPad[i] = static_cast<unsigned char>(k ^ 0x5c);
    }
    // The chain stops at the first failure, so no null context reaches the digest calls.
    ok = md != nullptr && inner != nullptr && outer != nullptr && EVP_DigestInit_ex(inner, md, nullptr) == 1 &&
         EVP_DigestUpdate(inner, innerPad, sizeof innerPad) == 1 && EVP_DigestInit_ex(outer, md, nullptr) == 1 &&
         EVP_DigestUpdate(outer, outerPad, sizeof outerPad) == 1;
  }
  // The OpenSSL free functions accept null, so a half-built state is released too.
  ~Hasher() {
    EVP_MD_CTX_free(inner);
    EVP_MD_CTX_free(outer);
    EVP_MD_free(md);
  }
  Hasher(const Hasher&) = delete;
  Hasher& operator=(const Hasher&) = delete;

  std::string Tag(std::string_view text) const {
    if (text.empty()) return "-";
    // One working state per thread, reused line after line.
    struct Work {
      EVP_MD_CTX* ctx = EVP_MD_CTX_new();
      ~Work() { EVP_MD_CTX_free(ctx); }
    };
    // The copies below overwrite the context's last state, so it needs no reset between lines, and
    // inner and outer stay as the constructor left them.
    thread_local Work work;
    unsigned char innerDigest[32];
    unsigned char digest[32];
    unsigned int size = 0;
    // HMAC in two steps: the text goes on top of the inner state, then that 32-byte digest on top
    // of the outer one. If a step fails the tag is "?", and the request still gets its line.
    if (!ok || work.ctx == nullptr || EVP_MD_CTX_copy_ex(work.ctx, inner) != 1 ||
        EVP_DigestUpdate(work.ctx, text.data(), text.size()) != 1 ||
        EVP_DigestFinal_ex(work.ctx, innerDigest, &size) != 1 || EVP_MD_CTX_copy_ex(work.ctx, outer) != 1 ||
        EVP_DigestUpdate(work.ctx, innerDigest, sizeof innerDigest) != 1 ||
        EVP_DigestFinal_ex(work.ctx, digest, &size) != 1 || size < 6)
      return "?";
    static const char* digits = "0123456789abcdef";
    std::string tag;
    // Six of the 32 digest bytes give 12 digits; a byte 0x3f becomes "3f".
    for (unsigned int i = 0; i < 6; ++i) {
      tag += digits[digest[i] >> 4];
      tag += digits[digest[i] & 15];
    }
    return tag;
  }

  bool ok = false;
};

AccessLog::AccessLog(int fd, const Key& key) : _fd(fd), _hasher(std::make_unique<const Hasher>(key)) {}

AccessLog::~AccessLog() = default;

std::string AccessLog::PlayerTag(std::string_view playerUuid) const { return _hasher->Tag(playerUuid); }

// Sets up the key's state for this one call; the same key and id give the same tag as PlayerTag.
std::string AccessLog::Tag(const Key& key, std::string_view playerUuid) { return Hasher(key).Tag(playerUuid); }

std::string AccessLog::Line(std::string_view method, std::string_view path, int status, std::string_view resCode,
                            double latencyMs, std::string_view player, long long nowMs) {
  // Whole seconds go to the calendar and the rest to the fraction: 5123 ms is second 5 and ".123".
  const std::time_t seconds = static_cast<std::time_t>(nowMs / 1000);
  std::tm utc{};
  // gmtime_r fills the local struct, where gmtime would share one buffer between threads.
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
  // A negative latency stands for none and prints as "-ms"; 1.5 prints as "1.500ms".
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
  // Leaves before the clock and the hash are paid for.
  if (_fd < 0) return;
  const auto nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  WriteText(Line(method, path, status, resCode, latencyMs, PlayerTag(player), nowMs));
}

void AccessLog::WriteText(std::string_view text) {
  if (_fd < 0) return;
  // Held over the whole loop, so another thread's lines cannot land between two partial writes.
  std::lock_guard lock(_mutex);
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(_fd, text.data() + written, text.size() - written);
    if (n <= 0) return;  // a full disk or closed pipe must not stop the game server
    // write may take fewer bytes than asked; the next round goes on from there.
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace server
