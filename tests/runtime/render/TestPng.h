/*
 * Makes a fresh folder the only resource root while a ContentFolder lives, and empties the
 * texture, sprite and material caches at both ends so that nothing loaded by one test reaches the
 * next. Since creating or destroying one clears all roots, only one should be alive at a time.
 */
#pragma once
// Small PNG files in a temporary content folder, for tests that load textures and sprites.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/assets/Resources.h"
#include "runtime/render/ImageIO.h"
#include "runtime/render/Material.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/Texture.h"

namespace testpng {

class ContentFolder {
public:
  ContentFolder() {
    // The process id separates test programs running at once, and the counter separates folders
    // within one process.
    _dir = std::filesystem::temp_directory_path() /
           ("quaro-render-test-" + std::to_string(::getpid()) + "-" + std::to_string(++Counter()));
    std::filesystem::create_directories(_dir);
    runtime::Resources::ClearRoots();
    runtime::Resources::AddRoot(_dir.string());
    Forget();
  }
  ~ContentFolder() {
    runtime::Resources::ClearRoots();
    Forget();
    // With an error code, remove_all reports a failed deletion instead of throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(_dir, ec);
  }
  // A solid-colour PNG at a resource path such as "Texture/Cars/1".
  void Png(const std::string& path, int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    // Four bytes per pixel, row after row: a 4 x 4 picture takes 64 bytes.
    std::vector<uint8_t> px;
    for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, a});
    auto file = _dir / (path + ".png");
    std::filesystem::create_directories(file.parent_path());
    runtime::WritePng(file.string(), w, h, px.data());
    // The root was added before this file existed, so the resources must look at the folder again.
    runtime::Resources::Refresh();
  }
  // Takes the file name with its extension, unlike Png, which adds ".png" itself.
  void Text(const std::string& relFile, const std::string& text) {
    auto file = _dir / relFile;
    std::filesystem::create_directories(file.parent_path());
    std::FILE* f = std::fopen(file.string().c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    runtime::Resources::Refresh();
  }
  const std::filesystem::path& dir() const { return _dir; }

private:
  static void Forget() {
    runtime::Texture::ClearCache();
    runtime::Sprite::ClearCache();
    runtime::Material::ClearCache();
  }
  static int& Counter() {
    static int n = 0;
    return n;
  }
  std::filesystem::path _dir;
};

}  // namespace testpng
