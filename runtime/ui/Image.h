#pragma once
// Image: a sprite (or plain colour) in the node's rectangle. Simple stretches the sprite, Sliced
// keeps the sprite's borders unstretched (panels, buttons), Filled shows part of it (bars).
// A sprite path that does not resolve logs one line and draws magenta.
#include <memory>
#include <string>

#include "runtime/ui/Graphic.h"

namespace runtime {

class Sprite;

enum class ImageType { Simple = 0, Sliced = 1, Filled = 2 };
enum class FillMethod { Horizontal = 0, Vertical = 1 };

class Image final : public Graphic {
public:
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;
  FillMethod fillMethod = FillMethod::Horizontal;
  int32_t fillOrigin = 0;  // 0: from the left (bottom), 1: from the right (top)
  float fillAmount = 1.0f;

  const std::shared_ptr<Sprite>& sprite() const { return _sprite; }
  void SetSprite(std::shared_ptr<Sprite> sprite);
  // Sets the sprite by resource path ("" for none).
  void SetSpritePath(const std::string& path);
  // The rectangle takes the sprite's own size in canvas units.
  void SetNativeSize();

  void Populate(const UiDrawContext& ctx) override;
  void Reflect(Fields& f) override;

private:
  std::shared_ptr<Sprite> _sprite;
  std::string _spritePath;
  bool _missing = false;
};

}  // namespace runtime
