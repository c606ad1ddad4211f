/*
 * Turns a sprite or plain colour into quads for the UI layer. The setters and Reflect keep the
 * sprite, its path and the missing flag in step; Populate reads them each time it draws. It works
 * out a rectangle and a matching texture range, adjusts both for the image type, and passes them
 * to Emit, which moves the corners into the layer's space.
 */
#include "runtime/ui/Image.h"

#include <algorithm>

#include "runtime/core/Fields.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/Material.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/Texture.h"
#include "runtime/ui/RectTransform.h"

namespace runtime {

void Image::SetSprite(std::shared_ptr<Sprite> sprite) {
  _sprite = std::move(sprite);
  _spritePath = _sprite ? _sprite->path() : std::string();
  _missing = false;
}

void Image::SetSpritePath(const std::string& path) {
  if (path.empty()) {
    SetSprite(nullptr);
    return;
  }
  auto s = Sprite::Load(path);
  // SetSprite resets the path and the missing flag, so both are set after it; the path survives a
  // failed load and is still saved.
  SetSprite(s);
  _spritePath = path;
  _missing = !s;
}

void Image::SetNativeSize() {
  if (!_sprite) return;
  RectTransform& rt = rectTransform();
  // Canvas units count 100 to a sprite unit: a sprite 200 pixels wide at 50 pixels per unit
  // becomes 400 wide.
  glm::vec2 size = _sprite->size() * (100.0f / _sprite->pixelsPerUnit());
  // Joined anchors make the size delta the full size, whatever the parent's size.
  rt.SetAnchorMax(rt.anchorMin());
  rt.SetSizeDelta(size);
}

void Image::Reflect(Fields& f) {
  Graphic::Reflect(f);
  std::string path = _spritePath;
  f("sprite", path);
  if (f.IsReading() && path != _spritePath) SetSpritePath(path);
  f("imageType", type);
  f("preserveAspect", preserveAspect);
  f("fillMethod", fillMethod);
  f("fillOrigin", fillOrigin);
  f("fillAmount", fillAmount);
  if (f.IsReading()) fillAmount = std::clamp(fillAmount, 0.0f, 1.0f);
}

namespace {
void Emit(const UiDrawContext& ctx, glm::vec2 p0, glm::vec2 p1, glm::vec2 uv0, glm::vec2 uv1,
          const glm::vec4& color, const Texture* tex, ShaderKind shader) {
  // Drops empty pieces, such as the slices of a border with zero width or a bar filled to 0.
  if (p1.x <= p0.x || p1.y <= p0.y) return;
  Quad q;
  auto P = [&](float x, float y) { return glm::vec3(ctx.toTarget * glm::vec4(x, y, 0, 1)); };
  q.corner[0] = P(p0.x, p0.y);
  q.corner[1] = P(p1.x, p0.y);
  q.corner[2] = P(p1.x, p1.y);
  q.corner[3] = P(p0.x, p1.y);
  q.uv[0] = {uv0.x, uv0.y};
  q.uv[1] = {uv1.x, uv0.y};
  q.uv[2] = {uv1.x, uv1.y};
  q.uv[3] = {uv0.x, uv1.y};
  q.color = color;
  ctx.layer->AddQuad(q, tex, shader, false, ctx.clip, ctx.layerIndex, ctx.depth);
}
}  // namespace

void Image::Populate(const UiDrawContext& ctx) {
  UiRect r = rectTransform().rect();
  glm::vec4 c = drawColor(ctx.alpha);
  if (c.a <= 0.0f) return;
  ShaderKind shader = _material ? _material->shader() : ShaderKind::UI;
  // The UI draws with no lit shading, so a lit material contributes just its colour.
  if (shader == ShaderKind::Lit) shader = ShaderKind::UI;
  if (_material) c *= _material->color();
  const Texture* tex = nullptr;
  glm::vec2 uv0(0.0f), uv1(1.0f);
  glm::vec4 border(0.0f);
  glm::vec2 spriteSize(0.0f);
  if (_sprite && _sprite->texture()) {
    tex = _sprite->texture().get();
    glm::vec4 sr = _sprite->rect();
    glm::vec2 ts(static_cast<float>(tex->width()), static_cast<float>(tex->height()));
    uv0 = glm::vec2(sr.x, sr.y) / ts;
    uv1 = glm::vec2(sr.x + sr.z, sr.y + sr.w) / ts;
    border = _sprite->border() * (100.0f / _sprite->pixelsPerUnit());
    spriteSize = _sprite->size();
  } else if (_missing) {
    tex = Texture::Placeholder().get();
  }
  glm::vec2 p0 = r.min(), p1 = r.max();
  // A sliced image without borders falls through and is stretched like a simple one. Borders above
  // zero also mean _sprite is set, which the code below relies on.
  if (type == ImageType::Sliced && tex && (border.x + border.z > 0 || border.y + border.w > 0)) {
    // Borders shrink together when the rectangle is smaller than they are.
    float sx = std::min(1.0f, r.width / std::max(1e-3f, border.x + border.z));
    float sy = std::min(1.0f, r.height / std::max(1e-3f, border.y + border.w));
    glm::vec4 b(border.x * sx, border.y * sy, border.z * sx, border.w * sy);
    glm::vec4 sb = _sprite->border();
    // Texture range per sprite pixel. The texture cuts use the sprite's unscaled borders, while
    // the positions use the scaled ones, so a shrunken border still shows its whole picture.
    glm::vec2 duv = (uv1 - uv0) / glm::max(spriteSize, glm::vec2(1.0f));
    float xs[4] = {p0.x, p0.x + b.x, p1.x - b.z, p1.x};
    float ys[4] = {p0.y, p0.y + b.y, p1.y - b.w, p1.y};
    float us[4] = {uv0.x, uv0.x + sb.x * duv.x, uv1.x - sb.z * duv.x, uv1.x};
    float vs[4] = {uv0.y, uv0.y + sb.y * duv.y, uv1.y - sb.w * duv.y, uv1.y};
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i)
        Emit(ctx, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]}, c, tex, shader);
    return;
  }
  if (preserveAspect && spriteSize.x > 0 && spriteSize.y > 0) {
    float want = spriteSize.x / spriteSize.y, have = r.width / std::max(1e-3f, r.height);
    glm::vec2 center = r.center();
    glm::vec2 size = r.size();
    // Shrinks the side that is too long and keeps the centre: a 200 x 100 sprite in a 300 x 300
    // rectangle wants 2 and has 1, so it is drawn 300 x 150.
    if (have > want) size.x = size.y * want;
    else size.y = size.x / want;
    p0 = center - size * 0.5f;
    p1 = center + size * 0.5f;
  }
  // Cuts the rectangle and the texture range by the same fraction, so the picture is cropped and
  // not squeezed. At 0.25 from the left, a bar 400 wide draws its first 100 units with the first
  // quarter of the texture. It runs after the aspect fit and so measures the fitted rectangle.
  if (type == ImageType::Filled) {
    float a = std::clamp(fillAmount, 0.0f, 1.0f);
    int axis = fillMethod == FillMethod::Vertical ? 1 : 0;
    if (fillOrigin == 0) {
      p1[axis] = p0[axis] + (p1[axis] - p0[axis]) * a;
      uv1[axis] = uv0[axis] + (uv1[axis] - uv0[axis]) * a;
    } else {
      p0[axis] = p1[axis] - (p1[axis] - p0[axis]) * a;
      uv0[axis] = uv1[axis] - (uv1[axis] - uv0[axis]) * a;
    }
  }
  Emit(ctx, p0, p1, uv0, uv1, c, tex, shader);
}

}  // namespace runtime
