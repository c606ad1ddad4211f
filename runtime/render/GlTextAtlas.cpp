#include "runtime/render/GlTextAtlas.h"

#include <algorithm>
#include <vector>

#include "runtime/render/DrawList.h"
#include "runtime/render/TextEngine.h"

namespace runtime {

void GlTextAtlas::Create() {
  const Gl& gl = _c.gl;
  gl.GenTextures(1, &_texture);
  gl.BindTexture(GL_TEXTURE_2D, _texture);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

const AtlasEntry* GlTextAtlas::Entry(const TextItem& t, glm::vec2* sizePx) {
  const Gl& gl = _c.gl;
  int wrap = t.wrap && t.boxSize.x > 0 ? static_cast<int>(t.boxSize.x / std::max(1e-6f, t.unitsPerPixel)) : 0;
  float hAlign = TextAnchorFactors(t.alignment).x;
  // The key: the numbers as raw bytes, then the language (it picks the faces), the font and the
  // text (no allocation once warm).
  _key.clear();
  auto raw = [&](const auto& v) { _key.append(reinterpret_cast<const char*>(&v), sizeof v); };
  raw(t.rasterSize);
  raw(wrap);
  raw(hAlign);
  raw(t.lineSpacing);
  _key += TextEngine::Language();
  _key += '\x1f';
  _key += t.font;
  _key += '\x1f';
  _key += t.text;
  auto it = _entries.find(_key);
  if (it != _entries.end() && it->second.generation == _generation) {
    *sizePx = glm::vec2(it->second.w, it->second.h);
    return it->second.w > 0 ? &it->second : nullptr;
  }
  TextRequest req;
  req.text = t.text;
  req.font = t.font;
  req.sizePx = t.rasterSize;
  req.wrapWidthPx = wrap;
  req.hAlign = hAlign;
  req.lineSpacing = t.lineSpacing;
  TextBitmap bmp;
  AtlasEntry e;
  e.generation = _generation;
  if (TextEngine::Current().Render(req, bmp) && bmp.width <= kSize && bmp.height <= kSize) {
    if (_x + bmp.width > kSize) {
      _x = 0;
      _y += _row;
      _row = 0;
    }
    if (_y + bmp.height > kSize) {
      // Full: start again; what shows this frame is rasterised anew. The old texels are wiped,
      // or the gap beside a new entry still holds a piece of an old one, which filtering shows
      // as a stray mark at the edge of a text.
      ++_generation;
      _entries.clear();
      _x = _y = _row = 0;
      e.generation = _generation;
      const std::vector<uint8_t> blank(static_cast<size_t>(kSize) * kSize, 0);
      gl.BindTexture(GL_TEXTURE_2D, _texture);
      gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
      gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RED, GL_UNSIGNED_BYTE, blank.data());
      gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    e.x = _x;
    e.y = _y;
    e.w = bmp.width;
    e.h = bmp.height;
    gl.BindTexture(GL_TEXTURE_2D, _texture);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexSubImage2D(GL_TEXTURE_2D, 0, e.x, e.y, e.w, e.h, GL_RED, GL_UNSIGNED_BYTE, bmp.alpha.data());
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    _x += bmp.width + 1;
    _row = std::max(_row, bmp.height + 1);
  }
  auto& slot = _entries[_key];
  slot = e;
  *sizePx = glm::vec2(e.w, e.h);
  return e.w > 0 ? &slot : nullptr;
}

}  // namespace runtime
