#include "runtime/render/TextEngine.h"

#include <algorithm>
#include <utility>

namespace runtime {
namespace {
class NullTextEngine final : public TextEngine {
public:
  const char* Name() const override { return "null"; }
  glm::vec2 Measure(const TextRequest& r) override {
    // Fixed metrics: every character half an em wide, lines 1.2 em apart.
    float em = static_cast<float>(std::max(1, r.sizePx));
    size_t lines = 1, longest = 0, current = 0;
    size_t i = 0;
    // At 20 px a character is 10 wide, so a wrap width of 100 holds 10 and the 11th starts a new
    // line. Below one character, wrapping is off.
    float wrapChars = r.wrapWidthPx > 0 ? static_cast<float>(r.wrapWidthPx) / (em * 0.5f) : 0;
    while (i < r.text.size()) {
      uint32_t cp = Utf8Next(r.text, i);
      if (cp == '\n') {
        ++lines;
        current = 0;
        continue;
      }
      ++current;
      if (wrapChars >= 1 && static_cast<float>(current) > wrapChars) {
        ++lines;
        current = 1;
      }
      longest = std::max(longest, current);
    }
    return {static_cast<float>(longest) * em * 0.5f,
            static_cast<float>(lines) * em * 1.2f * std::max(0.1f, r.lineSpacing)};
  }
  // False makes the text atlas store an empty entry, so the block draws nothing.
  bool Render(const TextRequest&, TextBitmap&) override { return false; }
};

std::unique_ptr<TextEngine>& Slot() {
  static std::unique_ptr<TextEngine> e = std::make_unique<NullTextEngine>();
  return e;
}
}  // namespace

TextEngine& TextEngine::Current() { return *Slot(); }

namespace {
std::string& LanguageSlot() {
  static std::string language;
  return language;
}

std::function<std::string()>& LanguageSourceSlot() {
  static std::function<std::string()> source;
  return source;
}
}  // namespace

void TextEngine::SetLanguage(std::string language) { LanguageSlot() = std::move(language); }
void TextEngine::SetLanguageSource(std::function<std::string()> source) { LanguageSourceSlot() = std::move(source); }
// A source, once set, wins over SetLanguage and is asked on every call.
std::string TextEngine::Language() {
  const auto& source = LanguageSourceSlot();
  return source ? source() : LanguageSlot();
}

void TextEngine::SetCurrent(std::unique_ptr<TextEngine> engine) {
  Slot() = engine ? std::move(engine) : std::make_unique<NullTextEngine>();
}

// Needs i < s.size(). A bad or cut-off sequence yields U+FFFD and moves one byte, so loops always
// end.
uint32_t Utf8Next(std::string_view s, size_t& i) {
  auto c = static_cast<uint8_t>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int n = (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 0;
  if (n == 0 || i + static_cast<size_t>(n) >= s.size()) {
    ++i;
    return 0xFFFD;
  }
  // The mask keeps the lead byte's payload: E2 82 AC gives 2, then 0x82, then 0x20AC.
  uint32_t cp = c & (0x3F >> n);
  for (int k = 1; k <= n; ++k) {
    auto b = static_cast<uint8_t>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  i += static_cast<size_t>(n) + 1;
  return cp;
}

size_t Utf8Length(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++n) Utf8Next(s, i);
  return n;
}

// An index past the end gives s.size().
size_t Utf8Offset(std::string_view s, size_t index) {
  size_t i = 0;
  for (size_t n = 0; n < index && i < s.size(); ++n) Utf8Next(s, i);
  return i;
}

}  // namespace runtime
