// The real text engine: every script the game's languages and currencies write in comes out as
// its own glyphs, not as the empty box a font draws for a character it lacks.
#include <gtest/gtest.h>

#include <string>

#include "runtime/render/Bidi.h"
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

namespace {
using runtime::BidiRun;
using runtime::Utf8ToUtf32;

// Ink per column: where a piece of text lies across a bitmap, whatever its height.
std::vector<int> Columns(const TextBitmap& b) {
  std::vector<int> ink(static_cast<size_t>(b.width), 0);
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) ink[static_cast<size_t>(x)] += b.alpha[static_cast<size_t>(y) * b.width + x] > 127;
  return ink;
}

struct Piece {
  std::string text;
  bool rightToLeft;
};

std::vector<Piece> Visual(const std::string& line) {
  const std::u32string chars = Utf8ToUtf32(line);
  std::vector<Piece> out;
  for (const BidiRun& run : runtime::VisualRuns(chars, runtime::ParagraphIsRightToLeft(chars)))
    out.push_back({runtime::Utf32ToUtf8(chars.substr(run.begin, run.end - run.begin)), run.rightToLeft()});
  return out;
}

TEST(Bidi, MixedArabicAndNumbersComeOutInVisualOrder) {
  // "You have 12 cars": read from the right, the number still reads left to right inside it.
  const std::string have = "\u0644\u062F\u064A\u0643", cars = "\u0633\u064A\u0627\u0631\u0629";
  struct Case {
    const char* what;
    std::string line;
    std::vector<std::pair<std::string, bool>> leftToRight;  // the pieces as seen on the screen
  };
  const Case cases[] = {
      {"a number inside Arabic", have + " 12 " + cars, {{" " + cars, true}, {"12", false}, {have + " ", true}}},
      // ICU's Arabic amount: marks around it make it read from the right, the currency left of the digits.
      {"an amount as ICU writes it", "\u200F1,234.50\u00A0\u062F.\u0625.\u200F",
       {{"\u00A0\u062F.\u0625.\u200F", true}, {"1,234.50", false}, {"\u200F", true}}},
      {"a Latin word inside Arabic", have + " OK", {{"OK", false}, {have + " ", true}}},
      // No letter at all: a phone number reads left to right in every language.
      {"a phone number", "+92-5550100", {{"+92-5550100", false}}},
      // A number right after an Arabic word belongs with it and stands on its left.
      {"Latin with an Arabic word", "Level " + cars + " 5", {{"Level ", false}, {"5", false}, {cars + " ", true}}},
  };
  for (const Case& c : cases) {
    const std::vector<Piece> seen = Visual(c.line);
    ASSERT_EQ(seen.size(), c.leftToRight.size()) << c.what;
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_EQ(seen[i].text, c.leftToRight[i].first) << c.what << " piece " << i;
      EXPECT_EQ(seen[i].rightToLeft, c.leftToRight[i].second) << c.what << " piece " << i;
    }
  }
}

TEST(Bidi, VisualOrderReversesEachLevelFromTheHighestDown) {
  EXPECT_EQ(runtime::VisualOrder({0, 0, 0}), (std::vector<size_t>{0, 1, 2}));
  EXPECT_EQ(runtime::VisualOrder({1, 2, 1}), (std::vector<size_t>{2, 1, 0}));
  EXPECT_EQ(runtime::VisualOrder({0, 1, 1, 0}), (std::vector<size_t>{0, 2, 1, 3}));
  EXPECT_EQ(runtime::VisualOrder({1, 2, 2, 1}), (std::vector<size_t>{3, 1, 2, 0}));
}

TEST(TtfText, ArabicWithALatinWordIsDrawnWithTheWordOnTheLeft) {
  auto engine = runtime::MakeTtfTextEngine();
  if (!engine) GTEST_SKIP() << "SDL_ttf cannot start here";
  const std::string word = "\u0644\u062F\u064A\u0643";  // "you have"
  const TextBitmap mixed = Draw(*engine, word + " OK"), number = Draw(*engine, "OK"), arabic = Draw(*engine, word);
  const std::vector<int> m = Columns(mixed), n = Columns(number), a = Columns(arabic);
  // "OK" is the last thing said but, read from the right, it stands at the left end: the mixed
  // line starts with its columns and ends with the Arabic word's. (Digits next to Arabic take the
  // Arabic face's digits, so a Latin word shows the order by the same glyphs.)
  ASSERT_GT(m.size(), n.size() + a.size() - 4);
  // How many columns of `piece` the mixed line repeats from column `at` on (a pixel either way
  // allowed: the space shapes with the run it belongs to).
  auto matching = [&](const std::vector<int>& piece, int at) {
    int best = 0;
    for (int shift = -1; shift <= 1; ++shift) {
      int same = 0;
      for (size_t x = 0; x < piece.size(); ++x) {
        const int mx = at + shift + static_cast<int>(x);
        same += mx >= 0 && mx < static_cast<int>(m.size()) && m[static_cast<size_t>(mx)] == piece[x];
      }
      best = std::max(best, same);
    }
    return best;
  };
  EXPECT_GT(matching(n, 0), static_cast<int>(n.size()) * 8 / 10);
  EXPECT_GT(matching(a, static_cast<int>(m.size() - a.size())), static_cast<int>(a.size()) * 8 / 10);
  // The other way round the line would start with the word.
  EXPECT_LT(matching(a, 0), static_cast<int>(a.size()) * 8 / 10);
}
}  // namespace
