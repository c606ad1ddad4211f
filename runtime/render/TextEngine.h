#pragma once
// TextEngine: turns text into pixels. The window host installs the real one (SDL_ttf with a font
// fallback chain); until then a null engine measures with fixed metrics and draws nothing, so
// headless runs and tests lay text out the same way every time.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace runtime {

struct TextRequest {
  std::string_view text;
  std::string_view font;   // resource path, "" for the default chain
  int sizePx = 32;
  int wrapWidthPx = 0;     // 0: lines break only at '\n'
  float hAlign = 0.5f;     // 0 left, 0.5 centre, 1 right: lines within the block
  float lineSpacing = 1.0f;
};

struct TextBitmap {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> alpha;  // coverage, rows top to bottom
};

class TextEngine {
public:
  virtual ~TextEngine() = default;
  virtual const char* Name() const = 0;
  // The block's size in pixels.
  virtual glm::vec2 Measure(const TextRequest& request) = 0;
  // Draws the block; false when nothing can be drawn (empty text, no font).
  virtual bool Render(const TextRequest& request, TextBitmap& out) = 0;
  // Whether every character of the text has a glyph in the faces the current language draws with
  // (else a font draws its empty box); the characters without one are appended to `missing`. An
  // engine without fonts cannot tell and says yes.
  virtual bool HasGlyphs(std::string_view text, std::string* missing) {
    (void)text;
    (void)missing;
    return true;
  }

  static TextEngine& Current();
  // The language texts are written in ("en", "ar", ...): it picks the faces of its script (Chinese
  // and Japanese share characters but not their shapes). A source, when set, is asked each time
  // (the game's own language, which the player's country decides during start-up); else the
  // language set last; "" when neither says.
  static void SetLanguage(std::string language);
  static void SetLanguageSource(std::function<std::string()> source);
  static std::string Language();
  // Installs an engine (none: back to the null engine).
  static void SetCurrent(std::unique_ptr<TextEngine> engine);
};

// Counts UTF-8 code points (a malformed byte counts as one).
size_t Utf8Length(std::string_view s);
// Byte offset of code point `index` (clamped to the end).
size_t Utf8Offset(std::string_view s, size_t index);
// Decodes the code point at s[i], moving i past it; a malformed byte gives U+FFFD.
uint32_t Utf8Next(std::string_view s, size_t& i);

}  // namespace runtime
