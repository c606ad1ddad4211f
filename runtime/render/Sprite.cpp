/*
 * Builds sprites from textures and shares them through a cache guarded by a mutex. Load goes
 * through Find and adds only the error report; Find takes the texture, reads optional side
 * settings and lets FromTexture set the rectangle and clamp the borders. Cache keys are lower
 * case, so paths differing only in case share one entry.
 */
#include "runtime/render/Sprite.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include <glm/common.hpp>
#include <nlohmann/json.hpp>

#include "runtime/assets/Resources.h"
#include "runtime/core/Log.h"
#include "runtime/render/ImageIO.h"
#include "runtime/render/Texture.h"

namespace runtime {
namespace {
struct Cache {
  std::unordered_map<std::string, std::shared_ptr<Sprite>> loaded;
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
}  // namespace

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, glm::vec4 border) {
  if (!texture) return nullptr;
  auto s = std::make_shared<Sprite>();
  s->_rect = glm::vec4(0, 0, texture->width(), texture->height());
  // Each border is limited on its own, left and right to the width, bottom and top to the height:
  // on a 64 by 32 texture a bottom border of 40 becomes 32.
  s->_border = glm::clamp(border, glm::vec4(0.0f), glm::vec4(s->_rect.z, s->_rect.w, s->_rect.z, s->_rect.w));
  s->_path = texture->path();
  s->_texture = std::move(texture);
  return s;
}

std::shared_ptr<Sprite> Sprite::Find(std::string_view path) {
  Cache& c = C();
  std::string key = Key(path);
  {
    // The lock covers just the lookup, so file reading below does not hold up other threads.
    std::lock_guard lock(c.mutex);
    if (auto it = c.loaded.find(key); it != c.loaded.end()) return it->second;
  }
  std::shared_ptr<Sprite> sprite;
  if (auto tex = Texture::Find(path)) {
    glm::vec4 border(0.0f);
    float ppu = 100.0f;
    if (auto meta = Resources::Resolve(std::string(path) + ".sprite", {".json"})) {
      std::vector<uint8_t> bytes;
      std::optional<std::string> text;
      if (ReadFileBytes(*meta, bytes)) text = std::string(bytes.begin(), bytes.end());
      // Exceptions are off: malformed text, or the empty text of an unreadable file, yields a
      // value that is not an object and ends in the error branch.
      auto j = nlohmann::json::parse(text ? *text : std::string(), nullptr, false);
      auto b = j.is_object() ? j.find("border") : j.end();
      // A file without a border key is accepted silently, so it may set pixelsPerUnit alone.
      if (j.is_object() && b != j.end() && b->is_array() && b->size() == 4 &&
          std::all_of(b->begin(), b->end(), [](const nlohmann::json& v) { return v.is_number(); })) {
        border = glm::vec4((*b)[0].get<float>(), (*b)[1].get<float>(), (*b)[2].get<float>(),
                           (*b)[3].get<float>());
      } else if (!j.is_object() || b != j.end()) {
        Log::Error("sprite settings ignored (expected {\"border\": [l, b, r, t]}): " + *meta);
      }
      if (j.is_object() && j.contains("pixelsPerUnit") && j["pixelsPerUnit"].is_number())
        ppu = std::max(0.01f, j["pixelsPerUnit"].get<float>());
    }
    sprite = FromTexture(tex, border);
    sprite->_pixelsPerUnit = ppu;
    sprite->_path = std::string(path);
  }
  std::lock_guard lock(c.mutex);
  // A miss is stored as null too, so a file added later is not found until ClearCache runs.
  c.loaded[key] = sprite;
  return sprite;
}

std::shared_ptr<Sprite> Sprite::Load(std::string_view path) {
  auto s = Find(path);
  if (!s) {
    Cache& c = C();
    std::lock_guard lock(c.mutex);
    if (!c.reported[Key(path)]) {
      c.reported[Key(path)] = true;
      Log::Error("sprite not found: " + std::string(path));
    }
  }
  return s;
}

// Sprites that callers still hold stay alive through their shared pointers. Missing paths can be
// reported again.
void Sprite::ClearCache() {
  Cache& c = C();
  std::lock_guard lock(c.mutex);
  c.loaded.clear();
  c.reported.clear();
}

}  // namespace runtime
