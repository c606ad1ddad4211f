/*
 * Lays out and rasterises text through SDL_ttf. For each request Prefer picks the leading font,
 * then Layout cuts the text into lines and each line into runs of one font and one script; Measure
 * adds up run widths, and Render merges the runs into one alpha bitmap. Prefer must come first,
 * because layout, line height and ascent all read _preferred. Fonts open on first use and stay
 * open until the engine is destroyed. This state has no lock, so calls on one engine must not
 * overlap.
 */
#include "runtime/render/TtfTextEngine.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runtime/assets/Resources.h"
#include "runtime/core/Log.h"

namespace runtime {
namespace {

// The order is the fallback priority: where several fonts have a character, the earlier one draws
// it.
const char* kChainNames[] = {"NotoSans-Regular", "NotoSansArabic-Regular", "NotoSansDevanagari-Regular",
                             "NotoSansBengali-Regular", "DroidSansFallback", "DejaVuSans"};
const char* kSystemFiles[] = {
    "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansArabic-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
    "/usr/share/fonts/truetype/noto/NotoSansBengali-Regular.ttf",
    "/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf",
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
};

// Common covers ASCII characters that are not letters. They belong to no script, so they can join
// the run before them.
enum class Script { Common, Latin, Arabic, Devanagari, Bengali, Cjk };

// Classifies by code point range. What no range lists, Greek and Cyrillic included, counts as
// Latin and gets the default left-to-right shaping. For example 0x0995 is Bengali, '7' is Common
// and 'A' is Latin.
Script ScriptOf(uint32_t cp) {
  if ((cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) || (cp >= 0x08A0 && cp <= 0x08FF) ||
      (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF))
    return Script::Arabic;
  if (cp >= 0x0900 && cp <= 0x097F) return Script::Devanagari;
  if (cp >= 0x0980 && cp <= 0x09FF) return Script::Bengali;  // Bangladesh's digits and taka sign
  if ((cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
      (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
      (cp >= 0x3000 && cp <= 0x303F))
    return Script::Cjk;
  if (cp < 0x80 && !((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'))) return Script::Common;
  return Script::Latin;
}

// A stretch of UTF-8 text that a single SDL_ttf call can shape, since it needs just one font and
// one script.
struct Run {
  std::string text;
  int font = 0;  // index in the chain
  Script script = Script::Latin;
};

class TtfTextEngine final : public TextEngine {
public:
  explicit TtfTextEngine(std::vector<std::string> chain) : _chain(std::move(chain)) {}
  // Fonts close before TTF_Quit because closing them needs the library still running. Null entries
  // are fonts that failed to open.
  ~TtfTextEngine() override {
    for (auto& [k, f] : _fonts)
      if (f) TTF_CloseFont(f);
    TTF_Quit();
  }
  const char* Name() const override { return "sdl_ttf"; }

  // Empty text still forms one line, so it measures zero wide and one line high. The border that
  // Render adds is not included.
  glm::vec2 Measure(const TextRequest& r) override {
    Prefer(r.font);
    auto lines = Layout(r);
    float w = 0;
    for (auto& l : lines) w = std::max(w, static_cast<float>(LineWidth(l, r)));
    return {w, static_cast<float>(lines.size()) * LineHeight(r)};
  }

  // Glyphs are drawn white and only their alpha is kept, so the bitmap carries coverage and no
  // colour. When no line has any width, the result is false and out stays untouched.
  bool Render(const TextRequest& r, TextBitmap& out) override {
    Prefer(r.font);
    auto lines = Layout(r);
    // Lines start on whole pixels: a line skip of 44 with spacing 0.9 is 39.6 in Measure and 39
    // here.
    int lh = static_cast<int>(LineHeight(r));
    int width = 0;
    std::vector<int> widths;
    for (auto& l : lines) {
      widths.push_back(LineWidth(l, r));
      width = std::max(width, widths.back());
    }
    if (width <= 0 || lines.empty()) return false;
    // Leaves one empty pixel on each side, which is why x and y start at 1.
    out.width = width + 2;
    out.height = lh * static_cast<int>(lines.size()) + 2;
    out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (size_t li = 0; li < lines.size(); ++li) {
      // hAlign is the share of the free width that goes left of the line. A 60-pixel line in a
      // 100-pixel block, centred with 0.5, starts at 1 + 40 * 0.5 = 21.
      int x = 1 + static_cast<int>(static_cast<float>(width - widths[li]) * r.hAlign);
      int y = 1 + static_cast<int>(li) * lh;
      auto runs = lines[li];
      // A line that starts right-to-left reads its runs from the right.
      if (!runs.empty() && FirstStrongIsRtl(runs)) std::reverse(runs.begin(), runs.end());
      for (auto& run : runs) {
        TTF_Font* f = Font(run.font, r.sizePx);
        if (!f || run.text.empty()) continue;
        SetScript(f, run.script);
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, run.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) continue;
        // Fixes the pixel layout to 32 bits with alpha in the top byte, which the shift by 24
        // below relies on.
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        if (!conv) continue;
        // Baselines line up: each font's ascent from the line's top.
        int dy = MaxAscent(r) - TTF_FontAscent(f);
        for (int py = 0; py < conv->h; ++py) {
          int ty = y + py + dy;
          if (ty < 0 || ty >= out.height) continue;
          // Rows are stepped by pitch, in bytes, because SDL may pad a row beyond its visible
          // pixels.
          const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + py * conv->pitch);
          for (int px = 0; px < conv->w; ++px) {
            int tx = x + px;
            if (tx < 0 || tx >= out.width) continue;
            uint8_t a = static_cast<uint8_t>(row[px] >> 24);
            uint8_t& d = out.alpha[static_cast<size_t>(ty) * out.width + tx];
            // Takes the maximum where runs overlap, so the transparent part of a later run cannot
            // erase earlier glyphs: 200 followed by 0 stays 200.
            d = std::max(d, a);
          }
        }
        x += conv->w;
        SDL_FreeSurface(conv);
      }
    }
    return true;
  }

private:
  // A font the text names goes first; the chain still covers what it lacks. A missing one is
  // reported once and the chain draws the text.
  void Prefer(std::string_view font) {
    _preferred = 0;
    if (font.empty()) return;
    std::string key(font);
    if (auto it = _named.find(key); it != _named.end()) {
      _preferred = it->second;
      return;
    }
    int index = 0;
    if (auto file = Resources::Resolve(font, {".ttf", ".otf"})) {
      // Appending keeps the indices already stored in _fonts and _named valid. The font then also
      // serves later texts as a last fallback.
      _chain.push_back(*file);
      index = static_cast<int>(_chain.size()) - 1;
    } else {
      Log::Error("font not found: " + key + " (the default fonts draw it)");
    }
    // A missing font is stored too, as index 0, which is what stops a second report.
    _named[key] = index;
    _preferred = index;
  }

  static bool FirstStrongIsRtl(const std::vector<Run>& runs) {
    for (auto& r : runs) {
      if (r.script == Script::Arabic) return true;
      if (r.script != Script::Common) return false;
    }
    return false;
  }

  // Caches failures as null as well, so a bad file is tried once per size and callers must check
  // the result. Clamping comes before the key is built, so sizes 600 and 512 share an entry.
  TTF_Font* Font(int index, int size) {
    size = std::clamp(size, 4, 512);
    auto key = std::make_pair(index, size);
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(_chain[static_cast<size_t>(index)].c_str(), size);
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    _fonts[key] = f;
    return f;
  }

  // Script and direction are settings of the cached font handle, shared by all runs that use it.
  // Set them before measuring or drawing a run, or the previous run's values would shape this one.
  void SetScript(TTF_Font* f, Script s) {
    switch (s) {
      case Script::Arabic:
        TTF_SetFontScriptName(f, "Arab");
        TTF_SetFontDirection(f, TTF_DIRECTION_RTL);
        break;
      case Script::Devanagari:
        TTF_SetFontScriptName(f, "Deva");
        TTF_SetFontDirection(f, TTF_DIRECTION_LTR);
        break;
      case Script::Bengali:
        TTF_SetFontScriptName(f, "Beng");
        TTF_SetFontDirection(f, TTF_DIRECTION_LTR);
        break;
      case Script::Cjk:
        TTF_SetFontScriptName(f, "Hani");
        TTF_SetFontDirection(f, TTF_DIRECTION_LTR);
        break;
      default:
        TTF_SetFontScriptName(f, "Latn");
        TTF_SetFontDirection(f, TTF_DIRECTION_LTR);
        break;
    }
  }

  // The chain index of the first font that has the character (the first font when none has it).
  int FontFor(uint32_t cp, int size, int preferred) {
    // Trying the given font first keeps neighbouring characters together, which gives fewer and
    // longer runs.
    if (TTF_Font* f = Font(preferred, size); f && TTF_GlyphIsProvided32(f, cp)) return preferred;
    for (int i = 0; i < static_cast<int>(_chain.size()); ++i)
      if (TTF_Font* f = Font(i, size); f && TTF_GlyphIsProvided32(f, cp)) return i;
    return 0;
  }

  // Splits one line in reading order. In "A3" followed by U+0995, 'A' opens a Latin run, '3' joins
  // it if that font has the digit, and the Bengali letter opens a second run. The loop ends only
  // because Utf8Next moves i forward.
  std::vector<Run> Runs(std::string_view text, int size) {
    std::vector<Run> runs;
    size_t i = 0;
    while (i < text.size()) {
      size_t start = i;
      uint32_t cp = Utf8Next(text, i);
      Script s = ScriptOf(cp);
      int prev = runs.empty() ? _preferred : runs.back().font;
      // Spaces, digits and punctuation stay with the run they are in when its font has them (the
      // CJK fallback font has no Latin digits: "レベル5" needs a second font for the 5).
      if (!runs.empty() && (s == Script::Common || s == runs.back().script)) {
        TTF_Font* runFont = Font(prev, size);
        const bool runHasIt = runFont && TTF_GlyphIsProvided32(runFont, cp);
        // A Common character needs only to exist in the run's font. Others must get that same font
        // from FontFor, which answers 0 when no font has the character, so such a character joins
        // a run of font 0 but splits from any other.
        if (s == Script::Common ? runHasIt : FontFor(cp, size, prev) == prev) {
          runs.back().text.append(text.substr(start, i - start));
          continue;
        }
      }
      Run r;
      r.script = s == Script::Common ? Script::Latin : s;
      r.font = FontFor(cp, size, prev);
      r.text = std::string(text.substr(start, i - start));
      runs.push_back(std::move(r));
    }
    return runs;
  }

  // Sets the script just as Render does, because shaping can change the width. A run whose font
  // cannot open adds nothing here and is skipped there.
  int RunsWidth(const std::vector<Run>& runs, int size) {
    int w = 0;
    for (auto& r : runs) {
      TTF_Font* f = Font(r.font, size);
      int rw = 0, rh = 0;
      if (!f) continue;
      SetScript(f, r.script);
      if (TTF_SizeUTF8(f, r.text.c_str(), &rw, &rh) == 0) w += rw;
    }
    return w;
  }

  int LineWidth(const std::vector<Run>& runs, const TextRequest& r) { return RunsWidth(runs, r.sizePx); }

  // This is the preferred font's ascent, not the largest in the line; it gives runs in different
  // fonts one common baseline.
  int MaxAscent(const TextRequest& r) {
    TTF_Font* f = Font(_preferred, r.sizePx);
    return f ? TTF_FontAscent(f) : r.sizePx;
  }

  // The floors keep zero or negative spacing from collapsing the lines. If the font cannot open,
  // 1.2 times the size stands in: size 20 gives 24.
  float LineHeight(const TextRequest& r) {
    TTF_Font* f = Font(_preferred, r.sizePx);
    float skip = f ? static_cast<float>(TTF_FontLineSkip(f)) : r.sizePx * 1.2f;
    return std::max(1.0f, skip * std::max(0.1f, r.lineSpacing));
  }

  // Lines of runs: breaks at '\n', and at spaces (or between CJK characters) past the wrap width.
  std::vector<std::vector<Run>> Layout(const TextRequest& r) {
    std::vector<std::vector<Run>> lines;
    std::string_view text = r.text;
    size_t pos = 0;
    // The test is <= so that a final '\n' still yields an empty last line: for "a\n" pos reaches
    // 2, the text's size, and one more pass adds it.
    while (pos <= text.size()) {
      size_t nl = text.find('\n', pos);
      std::string_view para = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
      if (r.wrapWidthPx <= 0) {
        lines.push_back(Runs(para, r.sizePx));
      } else {
        // Break into pieces: words with their trailing space, or single CJK characters.
        std::vector<std::string_view> pieces;
        size_t i = 0, start = 0;
        while (i < para.size()) {
          size_t at = i;
          uint32_t cp = Utf8Next(para, i);
          if (ScriptOf(cp) == Script::Cjk) {
            // Flushes the text waiting since start, so a line can break on either side of the CJK
            // character.
            if (at > start) pieces.push_back(para.substr(start, at - start));
            pieces.push_back(para.substr(at, i - at));
            start = i;
          } else if (cp == ' ') {
            pieces.push_back(para.substr(start, i - start));
            start = i;
          }
        }
        if (start < para.size()) pieces.push_back(para.substr(start));
        std::string line;
        for (auto piece : pieces) {
          std::string candidate = line + std::string(piece);
          // Measures the whole candidate, because shaping and font choice depend on neighbouring
          // characters. If the limit is 100 and a line of 70 would grow to 104, the piece moves to
          // the next line. An empty line accepts any piece, so an overlong word stays whole.
          if (!line.empty() && RunsWidth(Runs(candidate, r.sizePx), r.sizePx) > r.wrapWidthPx) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            // The spaces at the break are gone by now, so they do not shift centred or
            // right-aligned lines.
            lines.push_back(Runs(line, r.sizePx));
            line = std::string(piece);
          } else {
            line = candidate;
          }
        }
        lines.push_back(Runs(line, r.sizePx));
      }
      if (nl == std::string_view::npos) break;
      pos = nl + 1;
    }
    return lines;
  }

  // Grows but never shrinks, since the maps below hold indices into it. It must not be empty:
  // index 0 is the last resort for every character.
  std::vector<std::string> _chain;
  std::map<std::pair<int, int>, TTF_Font*> _fonts;
  std::map<std::string, int> _named;
  int _preferred = 0;
};

// Content fonts come before system ones, and a path found twice keeps its first place.
std::vector<std::string> FindChain() {
  std::vector<std::string> chain;
  auto add = [&](const std::string& file) {
    if (std::find(chain.begin(), chain.end(), file) == chain.end()) chain.push_back(file);
  };
  for (const char* n : kChainNames)
    if (auto f = Resources::Resolve(std::string("Fonts/") + n, {".ttf", ".otf"})) add(*f);
  std::error_code ec;
  // With an error code, exists answers false for a path it cannot check instead of throwing.
  for (const char* f : kSystemFiles)
    if (std::filesystem::exists(f, ec)) add(f);
  return chain;
}
}  // namespace

std::unique_ptr<TextEngine> MakeTtfTextEngine() {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::Error(std::string("text: SDL_ttf cannot start: ") + TTF_GetError());
    return nullptr;
  }
  auto chain = FindChain();
  // No engine will exist to call TTF_Quit in its destructor, so this path calls it itself.
  if (chain.empty()) {
    Log::Error("text: no font found (looked in the content's Fonts/ and /usr/share/fonts): labels draw as placeholders");
    TTF_Quit();
    return nullptr;
  }
  return std::make_unique<TtfTextEngine>(std::move(chain));
}

}  // namespace runtime
