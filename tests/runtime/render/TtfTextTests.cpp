// The real text engine: every script the game's languages and currencies write in comes out as
// its own glyphs, not as the empty box a font draws for a character it lacks.
#include <gtest/gtest.h>

#include <string>

#include "runtime/render/TextEngine.h"
#include "runtime/render/TtfTextEngine.h"

namespace {
using runtime::TextBitmap;
using runtime::TextRequest;

TextBitmap Draw(runtime::TextEngine& engine, const std::string& text) {
  TextRequest request;
  request.text = text;
  request.sizePx = 48;
  TextBitmap out;
  EXPECT_TRUE(engine.Render(request, out)) << text;
  return out;
}

int Ink(const TextBitmap& b) {
  int n = 0;
  for (uint8_t a : b.alpha) n += a > 127;
  return n;
}

TEST(TtfText, EachScriptDrawsDistinctGlyphsForDistinctCharacters) {
  auto engine = runtime::MakeTtfTextEngine();
  if (!engine) GTEST_SKIP() << "SDL_ttf cannot start here";
  // Two different characters of one script: a font that lacks them draws two identical boxes.
  struct Case {
    const char* script;
    std::string a, b;
  };
  const Case cases[] = {
      {"Latin", "3", "7"},
      {"Arabic digits", "\u0663", "\u0667"},
      {"Devanagari", "\u0915", "\u0916"},
      {"Bengali digits", "\u09E9", "\u09ED"},
      {"Bengali taka and letter", "\u09F3", "\u0995"},
      {"Han", "\u4E2D", "\u6587"},
      {"Hangul", "\uD55C", "\uAE00"},
      {"Latin digit after Kana", "\u30EC5", "\u30EC7"},
  };
  for (const Case& c : cases) {
    const TextBitmap a = Draw(*engine, c.a), b = Draw(*engine, c.b);
    EXPECT_GT(Ink(a), 0) << c.script;
    EXPECT_NE(a.alpha, b.alpha) << c.script << ": both drawn the same, so the font has neither";
  }
}
}  // namespace
