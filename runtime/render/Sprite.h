#pragma once
// Sprite: a picture for the UI, a texture with the rectangle it uses and the borders that stay
// unstretched when an image is drawn sliced. A sprite file "Atlas/Coin/coin_dui.png" may have a
// side file "Atlas/Coin/coin_dui.sprite.json": {"border": [left, bottom, right, top],
// "pixelsPerUnit": 100}.
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace runtime {

class Texture;

class Sprite {
public:
  // The sprite at a resource path, loaded once and shared. Find is silent when missing; Load
  // writes one error line per missing path.
  static std::shared_ptr<Sprite> Find(std::string_view path);
  static std::shared_ptr<Sprite> Load(std::string_view path);
  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture,
                                             glm::vec4 border = glm::vec4(0.0f));
  static void ClearCache();

  const std::shared_ptr<Texture>& texture() const { return _texture; }
  // Pixels of the texture this sprite uses: x, y (from the bottom-left), width, height.
  glm::vec4 rect() const { return _rect; }
  // Left, bottom, right, top borders in pixels.
  glm::vec4 border() const { return _border; }
  float pixelsPerUnit() const { return _pixelsPerUnit; }
  glm::vec2 size() const { return {_rect.z, _rect.w}; }
  const std::string& path() const { return _path; }

private:
  std::shared_ptr<Texture> _texture;
  glm::vec4 _rect{0.0f};
  glm::vec4 _border{0.0f};
  float _pixelsPerUnit = 100.0f;
  std::string _path;
};

}  // namespace runtime
