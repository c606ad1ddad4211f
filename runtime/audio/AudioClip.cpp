/*
 * Builds clips from WAV files by reading their headers only, leaving the samples undecoded in the
 * clip's bytes. Find checks the cache, resolves the path, passes the file to FromWav and stores
 * the outcome, good or bad. Load wraps Find and logs a failure with the reason Find stored. The
 * cache is shared by the whole process and guarded by its mutex.
 */
#include "runtime/audio/AudioClip.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "runtime/assets/Resources.h"
#include "runtime/core/Log.h"

namespace runtime {
namespace {
// A failed path is kept in loaded as a null clip, so it is not tried again until ClearCache, even
// if the file appears later.
struct Cache {
  std::unordered_map<std::string, std::shared_ptr<AudioClip>> loaded;
  std::unordered_map<std::string, std::string> why;
  std::unordered_map<std::string, bool> reported;
  std::mutex mutex;
};
Cache& C() {
  static Cache c;
  return c;
}
std::string Key(std::string_view p) {
  std::string k(p);
  std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
  return k;
}
// Little-endian; the caller makes sure four bytes exist at the offset. The top byte is widened to
// unsigned first, since 128 or more shifted by 24 does not fit a signed int.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromWav(std::vector<uint8_t> bytes, std::string name, std::string* why) {
  auto fail = [&](const char* w) -> std::shared_ptr<AudioClip> {
    if (why) *why = w;
    return nullptr;
  };
  if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
      std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE")
    return fail("not a WAV file");
  int channels = 0, rate = 0, bits = 0, format = 0;
  uint64_t dataBytes = 0;
  bool haveFmt = false, haveData = false;
  size_t at = 12;
  // Walks the chunks, each an 8-byte header (id, size) and a body. Unknown chunks are stepped
  // over, so extra metadata before the samples does no harm.
  while (at + 8 <= bytes.size()) {
    std::string id(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at) + 4);
    uint64_t size = U32(bytes, at + 4);
    size_t body = at + 8;
    if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
      format = U16(bytes, body);
      channels = U16(bytes, body + 2);
      rate = static_cast<int>(U32(bytes, body + 4));
      bits = U16(bytes, body + 14);
      haveFmt = true;
    } else if (id == "data") {
      dataBytes = std::min<uint64_t>(size, bytes.size() - body);  // a cut file plays what it has
      haveData = true;
    }
    // Odd-sized chunks carry a padding byte: a 5-byte chunk at 12 has its body at 20, and the next
    // chunk starts at 26.
    at = body + static_cast<size_t>(size) + (size & 1);
    if (haveFmt && haveData) break;
  }
  if (!haveFmt || !haveData) return fail("WAV file without format or data");
  // Accepts PCM (1), float (3) and the extensible tag (0xFFFE). The lower bounds also keep the
  // length's divisor above zero.
  if ((format != 1 && format != 3 && format != 0xFFFE) || channels < 1 || channels > 8 || rate < 1000 ||
      rate > 384000 || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
    return fail("unsupported WAV format");
  auto clip = std::make_shared<AudioClip>();
  clip->_name = std::move(name);
  clip->_channels = channels;
  clip->_frequency = rate;
  // Data bytes over bytes per second: 176400 bytes at 2 channels, 16 bits and 44100 Hz give 176400
  // / (2 * 2 * 44100) = 1 second.
  clip->_length = static_cast<float>(static_cast<double>(dataBytes) / (static_cast<double>(channels) * (bits / 8) * rate));
  clip->_bytes = std::move(bytes);
  return clip;
}

// The file is read without the lock, so two threads may load the same path at once; the later
// store replaces the earlier clip.
std::shared_ptr<AudioClip> AudioClip::Find(std::string_view path) {
  Cache& c = C();
  std::string key = Key(path);
  {
    std::lock_guard lock(c.mutex);
    if (auto it = c.loaded.find(key); it != c.loaded.end()) return it->second;
  }
  std::shared_ptr<AudioClip> clip;
  std::string why = "no such file";
  if (auto file = Resources::Resolve(path, {".wav"})) {
    std::ifstream in(*file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name is the part after the last slash in the caller's spelling, or the whole path when
    // it has no slash.
    std::string name(path.substr(path.find_last_of('/') == std::string_view::npos ? 0 : path.find_last_of('/') + 1));
    clip = FromWav(std::move(bytes), name, &why);
    if (!clip) why = *file + ": " + why;
  }
  std::lock_guard lock(c.mutex);
  c.loaded[key] = clip;
  if (!clip) c.why[key] = why;
  return clip;
}

// Find locks the mutex itself, so it must return before the lock here is taken. The reported flag
// keeps a sound requested over and over from flooding the log.
std::shared_ptr<AudioClip> AudioClip::Load(std::string_view path) {
  auto clip = Find(path);
  if (!clip) {
    Cache& c = C();
    std::lock_guard lock(c.mutex);
    std::string key = Key(path);
    if (!c.reported[key]) {
      c.reported[key] = true;
      Log::Error("audio clip not found: " + std::string(path) + " (" + c.why[key] + ")");
    }
  }
  return clip;
}

void AudioClip::ClearCache() {
  Cache& c = C();
  std::lock_guard lock(c.mutex);
  c.loaded.clear();
  c.why.clear();
  c.reported.clear();
}

}  // namespace runtime
