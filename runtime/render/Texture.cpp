/*
 * Loads PNG and JPEG files into shared Texture objects and keeps them in one process-wide cache.
 * Keys are lower-cased paths, so paths that differ only in case share an entry, and a failed load
 * is cached as null so the disk is not tried again until ClearCache. Load is Find plus an error
 * line. The mutex guards both maps but is not held while a file is read and decoded.
 */
#include "runtime/render/Texture.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "runtime/assets/Resources.h"
#include "runtime/core/Log.h"
#include "runtime/render/ImageIO.h"

namespace runtime {
namespace {
struct Cache {
  std::unordered_map<std::string, std::shared_ptr<Texture>> loaded;  // null: known missing
  std::unordered_map<std::string, bool> reported;
  std::mutex mutex;
};
Cache& C() {
  static Cache c;
  return c;
}
std::string Key(std::string_view path) {
  std::string k(path);
  std::transform(k.begin(), k.end(), k.begin(), [](unsigned char c) { return std::tolower(c); });
  return k;
}
std::shared_ptr<Texture> LoadFile(std::string_view path, std::string* why) {
  auto file = Resources::Resolve(path, {".png", ".jpg", ".jpeg"});
  if (!file) {
    *why = "no such file";
    return nullptr;
  }
  std::vector<uint8_t> bytes;
  ImageRgba img;
  if (!ReadFileBytes(*file, bytes) || !DecodeImage(bytes, img, why)) {
    if (why->empty()) *why = "cannot read " + *file;
    return nullptr;
  }
  return std::make_shared<Texture>(img.width, img.height, std::move(img.pixels), std::string(path));
}
}  // namespace

Texture::Texture(int width, int height, std::vector<uint8_t> rgba, std::string path)
    : _width(std::max(1, width)), _height(std::max(1, height)), _pixels(std::move(rgba)),
      _path(std::move(path)) {
  // Forces the buffer to exactly width * height * 4 bytes: missing bytes become 255 and extra ones
  // are cut. A 0 x 5 request becomes 1 x 5 and holds 20 bytes.
  _pixels.resize(static_cast<size_t>(_width) * _height * 4, 255);
}

Texture::~Texture() { QueueGpuRelease(gpu, 0); }

void Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  _width = std::max(1, width);
  _height = std::max(1, height);
  _pixels = std::move(rgba);
  _pixels.resize(static_cast<size_t>(_width) * _height * 4, 255);
  // The drawing back end uploads by version, so without this step it would go on using the old
  // pixels.
  ++_version;
}

std::shared_ptr<Texture> Texture::Find(std::string_view path) {
  Cache& c = C();
  std::string key = Key(path);
  {
    std::lock_guard lock(c.mutex);
    if (auto it = c.loaded.find(key); it != c.loaded.end()) return it->second;
  }
  std::string why;
  auto tex = LoadFile(path, &why);
  std::lock_guard lock(c.mutex);
  c.loaded[key] = tex;
  return tex;
}

std::shared_ptr<Texture> Texture::Load(std::string_view path) {
  auto tex = Find(path);
  if (!tex) {
    Cache& c = C();
    std::lock_guard lock(c.mutex);
    if (!c.reported[Key(path)]) {
      c.reported[Key(path)] = true;
      Log::Error("texture not found: " + std::string(path));
    }
  }
  return tex;
}

const std::shared_ptr<Texture>& Texture::Placeholder() {
  static std::shared_ptr<Texture> t = [] {
    std::vector<uint8_t> px;
    for (int i = 0; i < 4; ++i) px.insert(px.end(), {255, 0, 255, 255});
    auto tex = std::make_shared<Texture>(2, 2, std::move(px), "placeholder");
    tex->_placeholder = true;
    tex->mipmaps = false;
    return tex;
  }();
  return t;
}

const std::shared_ptr<Texture>& Texture::White() {
  static std::shared_ptr<Texture> t = [] {
    auto tex = std::make_shared<Texture>(2, 2, std::vector<uint8_t>(16, 255), "white");
    tex->mipmaps = false;
    return tex;
  }();
  return t;
}

// Textures still held elsewhere live on through their shared_ptr. A later Find makes a new object,
// and a path that is still missing is logged again.
void Texture::ClearCache() {
  Cache& c = C();
  std::lock_guard lock(c.mutex);
  c.loaded.clear();
  c.reported.clear();
}

}  // namespace runtime
