#pragma once
// The OpenGL device's text atlas (internal to the render module): each text block is rasterised
// once by the text engine into one coverage texture and reused from there while it shows. When
// the atlas is full it starts again, wiped, and what shows is rasterised anew.
#include <cstdint>
#include <string>
#include <unordered_map>

#include <glm/vec2.hpp>

#include "runtime/render/GlContext.h"

namespace runtime {

struct TextItem;

struct AtlasEntry {
  int x = 0, y = 0, w = 0, h = 0;  // texels; rows from the top
  uint64_t generation = 0;
};

class GlTextAtlas {
public:
  static constexpr int kSize = 2048;  // texels along each side

  explicit GlTextAtlas(const GlContext& context) : _c(context) {}

  // Makes the texture; the context's functions must be loaded.
  void Create();
  GLuint texture() const { return _texture; }
  // The atlas place of a text block, rasterising it on first use; none when it draws nothing.
  // *sizePx: the block's size in pixels.
  const AtlasEntry* Entry(const TextItem& t, glm::vec2* sizePx);

private:
  const GlContext& _c;
  GLuint _texture = 0;
  int _x = 0, _y = 0, _row = 0;
  uint64_t _generation = 1;
  std::unordered_map<std::string, AtlasEntry> _entries;
  std::string _key;  // scratch, kept so a warm lookup allocates nothing
};

}  // namespace runtime
