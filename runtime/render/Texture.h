#pragma once
// Texture: RGBA pixels (rows top to bottom) with a version the drawing back end uploads by.
// Textures from content come from PNG files found by resource path ("Texture/Cars/3").
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/render/GpuSlot.h"

namespace runtime {

enum class TextureWrap { Clamp, Repeat };

class Texture {
public:
  Texture(int width, int height, std::vector<uint8_t> rgba, std::string path = {});
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // The texture at a resource path, loaded once and shared. Find is silent when it is missing (for
  // callers that log their own line); Load writes one error line per missing path.
  static std::shared_ptr<Texture> Find(std::string_view path);
  static std::shared_ptr<Texture> Load(std::string_view path);
  // Magenta: what a missing picture draws as, so the miss is visible and the frame goes on.
  static const std::shared_ptr<Texture>& Placeholder();
  static const std::shared_ptr<Texture>& White();
  // Forgets loaded textures (content changed, tests).
  static void ClearCache();

  int width() const { return _width; }
  int height() const { return _height; }
  const std::string& path() const { return _path; }
  const std::vector<uint8_t>& pixels() const { return _pixels; }
  void SetPixels(int width, int height, std::vector<uint8_t> rgba);
  bool IsPlaceholder() const { return _placeholder; }

  TextureWrap wrap = TextureWrap::Clamp;
  bool mipmaps = true;
  uint64_t version() const { return _version; }
  GpuSlot gpu;

private:
  int _width;
  int _height;
  std::vector<uint8_t> _pixels;
  std::string _path;
  uint64_t _version = 1;
  bool _placeholder = false;
};

}  // namespace runtime
