#pragma once
// One line per request: time, method, path, status, result code, latency and a short tag of the
// player. The player's id is never written: whoever holds it can act as the player, so the tag
// is a keyed hash of it (the key kept beside the payout key, never in the database). Lines of
// one player share a tag; without the key nobody can tell whose they are. Never a name,
// e-mail, phone number, payment text or request body either.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace server {

class AccessLog {
 public:
  using Key = std::array<std::uint8_t, 32>;

  // fd -1 writes nothing. The fd stays owned by the caller.
  AccessLog(int fd, const Key& key);
  ~AccessLog();

  // The player's tag in the log: 12 hex digits of HMAC-SHA256 of the id; "-" for none. Client
  // addresses are counted under the same kind of tag.
  std::string PlayerTag(std::string_view playerUuid) const;
  static std::string Tag(const Key& key, std::string_view playerUuid);

  void Write(std::string_view method, std::string_view path, int status, std::string_view resCode,
             double latencyMs, std::string_view player);
  // `player` is written as its tag.
  // Whole lines, written in one go (the front end collects a loop turn's lines).
  void WriteText(std::string_view text);
  // `playerTag` as PlayerTag made it.
  static std::string Line(std::string_view method, std::string_view path, int status, std::string_view resCode,
                          double latencyMs, std::string_view playerTag, long long nowMs);

 private:
  struct Hasher;
  int _fd;
  std::unique_ptr<const Hasher> _hasher;  // the key's hashing state, made once
  std::mutex _mutex;
};

}  // namespace server
