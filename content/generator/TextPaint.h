#pragma once
// Text painted into pictures (numbers on plates, currency symbols, labels) with the fonts the
// game ships. Each glyph comes from the first font that has it, so "R$", "₹" and "₩" all draw.
#include <string>
#include <string_view>
#include <vector>

#include "content/generator/Picture.h"

namespace content {

// The font files, in preference order (bold Latin first for numbers). Without any, text is
// reported as an error by whoever draws it.
void SetFontFiles(std::vector<std::string> files);
const std::vector<std::string>& FontFiles();

struct TextStyle {
  float size = 48.0f;          // the font size in pixels (its em)
  Rgba color = Hex(0xffffff);
  float outline = 0.0f;        // pixels of outline around each glyph; 0: none
  Rgba outlineColor = Hex(0x000000);
  float shadow = 0.0f;         // a drop shadow this many pixels down; 0: none
  Rgba shadowColor = Hex(0x000000, 0.35f);
};

// The size in pixels the text takes at that style; (0, 0) when no font can draw it.
glm::vec2 MeasureText(std::string_view utf8, const TextStyle& style);
// Draws the text centred on `centre` (pixels, y down). When `maxWidth` > 0 the text shrinks to
// fit it. False (and nothing drawn) when no font can draw every character; the miss is also
// kept for TakeTextProblems, so the tool fails the build instead of shipping a blank plate.
bool PaintText(Picture& picture, std::string_view utf8, glm::vec2 centre, TextStyle style,
               float maxWidth = 0.0f);

// A picture just large enough for the text plus `padding` on every side (localised words drawn
// as pictures); an empty 1 x 1 picture when no font can draw it (and the miss is kept).
Picture TextPicture(std::string_view utf8, const TextStyle& style, int padding = 4);

// The texts that could not be drawn since the last call.
std::vector<std::string> TakeTextProblems();

}  // namespace content
