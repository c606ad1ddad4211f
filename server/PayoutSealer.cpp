/*
 * Encrypts short texts with AES-256-GCM into a printable form, decrypts them again, and reads or
 * creates the key file this needs. Seal puts nonce, cipher text and tag into one buffer, encodes
 * it as base64 and adds a version prefix; Open undoes these steps and gives nothing back unless
 * the tag matches. Both must get the same context, which is authenticated but not stored in the
 * result.
 */
#include "server/PayoutSealer.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

namespace server {
namespace {

// The stored layout depends on these sizes, so changing one makes Open refuse texts sealed before.
// 12 bytes is also OpenSSL's default nonce length for GCM, which is why no length is set on the
// context.
constexpr std::size_t kNonce = 12;
constexpr std::size_t kTag = 16;
constexpr std::string_view kPrefix = "v1:";

struct CipherFree {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherFree>;

std::string Base64(const std::vector<unsigned char>& bytes) {
  // Three bytes become four characters, rounded up: 38 bytes give 4 * 13 = 52. EVP_EncodeBlock
  // also writes a zero after the text, which lands on the string's own terminator.
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(n));
  return out;
}

std::optional<std::vector<unsigned char>> Unbase64(std::string_view text) {
  if (text.empty() || text.size() % 4 != 0) return std::nullopt;
  std::vector<unsigned char> out(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return std::nullopt;
  // For 52 characters ending in one '=' the decoder reports 39 bytes, and the result is cut to 38.
  std::size_t size = static_cast<std::size_t>(n);
  // EVP_DecodeBlock counts the padding as zero bytes.
  if (text.size() >= 1 && text.back() == '=') --size;
  if (text.size() >= 2 && text[text.size() - 2] == '=') --size;
  out.resize(size);
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

PayoutSealer PayoutSealer::FromKeyFile(const std::string& path, bool* created, bool create) {
  return PayoutSealer(KeyFromFile(path, "payout key", created, create));
}

PayoutSealer::Key PayoutSealer::KeyFromFile(const std::string& path, std::string_view what, bool* created,
                                            bool create) {
  const std::string name(what);
  if (created) *created = false;
  std::ifstream in(path);
  if (!in) {
    // Only a missing file may lead to a new key. One that exists but cannot be read is an error,
    // or data sealed with it would be left behind under a different key.
    if (errno != ENOENT) throw std::runtime_error("cannot read " + name + " " + path + ": " + std::strerror(errno));
    if (!create) throw std::runtime_error(name + " " + path + " does not exist");
    Key key{};
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1)
      throw std::runtime_error("no random source for a " + name);
    static const char* digits = "0123456789abcdef";
    std::string hex;
    for (auto b : key) {
      hex += digits[b >> 4];
      hex += digits[b & 15];
    }
    hex += '\n';
    // O_EXCL makes this fail if another process has created the file since the check above, rather
    // than overwrite its key.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + name + " " + path + ": " + std::strerror(errno));
    // A short write counts as failure, and fsync comes before the key is returned, so nothing is
    // sealed with a key whose bytes were not yet flushed.
    const bool written = ::write(fd, hex.data(), hex.size()) == static_cast<ssize_t>(hex.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written) throw std::runtime_error("cannot write " + name + " " + path);
    if (created) *created = true;
    return key;
  }
  std::string text;
  std::getline(in, text);
  while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.size() != 64) throw std::runtime_error(name + " " + path + " must hold 64 hex digits");
  Key key{};
  for (std::size_t i = 0; i < key.size(); ++i) {
    const int hi = HexValue(text[2 * i]);
    const int lo = HexValue(text[2 * i + 1]);
    if (hi < 0 || lo < 0) throw std::runtime_error(name + " " + path + " must hold 64 hex digits");
    key[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return key;
}

std::string PayoutSealer::Seal(std::string_view plain, std::string_view context) const {
  std::vector<unsigned char> out(kNonce + plain.size() + kTag);
  // Each call draws a fresh random nonce: GCM loses its protection when a nonce repeats under one
  // key.
  if (RAND_bytes(out.data(), static_cast<int>(kNonce)) != 1) throw std::runtime_error("no random source");
  Cipher ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  // The call with a null output feeds in the context as authenticated data and has to precede the
  // text. The next call overwrites len with the number of cipher bytes, which in GCM equals the
  // plain size. A 10-byte text fills 12 + 10 + 16 = 38 bytes.
  bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, _key.data(), out.data()) == 1 &&
            EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(context.data()),
                              static_cast<int>(context.size())) == 1 &&
            EVP_EncryptUpdate(ctx.get(), out.data() + kNonce, &len, reinterpret_cast<const unsigned char*>(plain.data()),
                              static_cast<int>(plain.size())) == 1;
  int tail = 0;
  ok = ok && EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonce + len, &tail) == 1 &&
       EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTag),
                           out.data() + kNonce + plain.size()) == 1;
  if (!ok) throw std::runtime_error("cannot encrypt payout details");
  return std::string(kPrefix) + Base64(out);
}

std::optional<std::string> PayoutSealer::Open(std::string_view sealed, std::string_view context) const {
  if (sealed.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  const auto bytes = Unbase64(sealed.substr(kPrefix.size()));
  // Checked before the subtraction below, which is unsigned and would wrap to a huge size. Exactly
  // 28 bytes is a sealed empty text.
  if (!bytes || bytes->size() < kNonce + kTag) return std::nullopt;
  const std::size_t size = bytes->size() - kNonce - kTag;
  std::string plain(size, '\0');
  std::vector<unsigned char> tag(bytes->end() - kTag, bytes->end());
  Cipher ctx(EVP_CIPHER_CTX_new());
  int len = 0;
  int tail = 0;
  // The tag is set before EVP_DecryptFinal_ex, which compares it. Until that succeeds plain holds
  // unverified bytes, so it is returned only when the whole chain did.
  const bool ok =
      ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, _key.data(), bytes->data()) == 1 &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const unsigned char*>(context.data()),
                        static_cast<int>(context.size())) == 1 &&
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &len, bytes->data() + kNonce,
                        static_cast<int>(size)) == 1 &&
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTag), tag.data()) == 1 &&
      EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + len, &tail) == 1;
  if (!ok) return std::nullopt;
  return plain;
}

}  // namespace server
