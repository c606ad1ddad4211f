#pragma once
// Account details of a withdrawal (name, e-mail, phone, free payment text) are stored only
// encrypted (AES-256-GCM), bound to the player they belong to. The key lives in a file of the
// operator's, outside the database, so a copy of the database alone reveals no one's details.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

class PayoutSealer {
 public:
  using Key = std::array<std::uint8_t, 32>;

  // Reads the key (64 hex digits) from `path`; when the file does not exist and `create` is
  // set, writes a fresh random key there (mode 0600) and sets *created. Throws
  // std::runtime_error with a message.
  static PayoutSealer FromKeyFile(const std::string& path, bool* created, bool create = true);
  // The same for any key file of the server's; `what` names the key in messages ("log key").
  static Key KeyFromFile(const std::string& path, std::string_view what, bool* created, bool create = true);
  explicit PayoutSealer(const Key& key) : _key(key) {}

  // "v1:" followed by base64 of nonce, cipher text and tag. `context` is authenticated too.
  std::string Seal(std::string_view plain, std::string_view context) const;
  // None when the text was altered, belongs to another context or another key.
  std::optional<std::string> Open(std::string_view sealed, std::string_view context) const;

 private:
  Key _key;
};

}  // namespace server
