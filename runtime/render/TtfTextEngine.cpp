#include "runtime/render/TtfTextEngine.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "runtime/assets/Resources.h"
#include "runtime/core/Log.h"
#include "runtime/render/Bidi.h"
#include "runtime/render/LanguageFonts.h"

namespace runtime {
namespace {

// Where Debian puts the faces the game uses, for runs from the build folder before the content's
// "Fonts/" copy exists.
const char* kSystemFolders[] = {"/usr/share/fonts/truetype/noto/", "/usr/share/fonts/opentype/noto/",
                                "/usr/share/fonts-droid-fallback/truetype/", "/usr/share/fonts/truetype/dejavu/"};

// Common covers ASCII characters that are not letters. They belong to no script, so they can join
// the run before them.
enum class Script { Common, Latin, Arabic, Devanagari, Bengali, Cjk };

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
  // Marks that shape with the letters around them (zero-width joiners, the bidi marks ICU puts
  // around Arabic amounts) belong to no script of their own.
  if (cp == 0x200C || cp == 0x200D || cp == 0x200E || cp == 0x200F || cp == 0x00A0 || cp == 0x202F) return Script::Common;
  if (cp < 0x80 && !((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'))) return Script::Common;
  return Script::Latin;
}

// Characters that draw nothing and that a font need not have.
bool IsInvisibleMark(uint32_t cp) { return cp == 0x200E || cp == 0x200F || cp == 0x200C || cp == 0x200D; }

// The file of a face: the content's "Fonts/" copy, else Debian's own.
std::optional<std::string> FindFaceFile(std::string_view file) {
  const std::string name(file);
  const auto dot = name.rfind('.');
  if (auto f = Resources::Resolve("Fonts/" + name.substr(0, dot), {name.substr(dot)})) return *f;
  std::error_code ec;
  for (const char* folder : kSystemFolders)
    if (std::filesystem::exists(std::string(folder) + name, ec)) return std::string(folder) + name;
  return std::nullopt;
}

struct Run {
  std::string text;
  int font = 0;  // index in the chain
  Script script = Script::Latin;
  uint8_t level = 0;  // bidi embedding level: odd reads right to left
};
using Line = std::vector<Run>;

struct FaceFile {
  std::string path;
  int face = 0;
};

class TtfTextEngine final : public TextEngine {
public:
  explicit TtfTextEngine(int baseFace, std::vector<FaceFile> faces) : _faces(std::move(faces)), _base(baseFace) {}
  ~TtfTextEngine() override {
    for (auto& [k, f] : _fonts)
      if (f) TTF_CloseFont(f);
    TTF_Quit();
  }
  const char* Name() const override { return "sdl_ttf"; }

  glm::vec2 Measure(const TextRequest& r) override {
    Prepare(r.font);
    auto lines = Layout(r);
    float w = 0;
    for (auto& l : lines) w = std::max(w, static_cast<float>(RunsWidth(l, r.sizePx)));
    return {w, static_cast<float>(lines.size()) * Metrics(lines, r).lineHeight};
  }

  bool Render(const TextRequest& r, TextBitmap& out) override {
    Prepare(r.font);
    auto lines = Layout(r);
    const BlockMetrics m = Metrics(lines, r);
    const int lh = static_cast<int>(m.lineHeight);
    int width = 0;
    std::vector<int> widths;
    for (auto& l : lines) {
      widths.push_back(RunsWidth(l, r.sizePx));
      width = std::max(width, widths.back());
    }
    if (width <= 0 || lines.empty()) return false;
    out.width = width + 2;
    out.height = lh * static_cast<int>(lines.size()) + 2;
    out.alpha.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (size_t li = 0; li < lines.size(); ++li) {
      int x = 1 + static_cast<int>(static_cast<float>(width - widths[li]) * r.hAlign);
      int y = 1 + static_cast<int>(li) * lh;
      const Line& runs = lines[li];
      std::vector<uint8_t> levels;
      for (const Run& run : runs) levels.push_back(run.level);
      for (size_t index : VisualOrder(levels)) {
        const Run& run = runs[index];
        TTF_Font* f = Font(run.font, r.sizePx);
        if (!f || run.text.empty()) continue;
        SetScript(f, run);
        SDL_Surface* s = TTF_RenderUTF8_Blended(f, run.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!s) continue;
        SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(s);
        if (!conv) continue;
        // Baselines line up: each font's ascent from the line's top.
        int dy = m.ascent - TTF_FontAscent(f);
        for (int py = 0; py < conv->h; ++py) {
          int ty = y + py + dy;
          if (ty < 0 || ty >= out.height) continue;
          const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + py * conv->pitch);
          for (int px = 0; px < conv->w; ++px) {
            int tx = x + px;
            if (tx < 0 || tx >= out.width) continue;
            uint8_t a = static_cast<uint8_t>(row[px] >> 24);
            uint8_t& d = out.alpha[static_cast<size_t>(ty) * out.width + tx];
            d = std::max(d, a);
          }
        }
        x += conv->w;
        SDL_FreeSurface(conv);
      }
    }
    return true;
  }

  bool HasGlyphs(std::string_view text, std::string* missing) override {
    Prepare({});
    bool all = true;
    for (size_t i = 0; i < text.size();) {
      const uint32_t cp = Utf8Next(text, i);
      if (cp < 0x20 || IsInvisibleMark(cp)) continue;
      bool found = false;
      for (size_t k = 0; k < _chain.size() && !found; ++k)
        if (TTF_Font* f = Font(static_cast<int>(k), 32)) found = TTF_GlyphIsProvided32(f, cp) != 0;
      if (!found) {
        all = false;
        if (missing) *missing += Utf32ToUtf8(std::u32string(1, static_cast<char32_t>(cp)));
      }
    }
    return all;
  }

private:
  struct BlockMetrics {
    int ascent = 0;
    float lineHeight = 1;
  };

  // The chain for this request: a font the text names first, then the base face, the faces of the
  // language and the fallbacks. A named font that is missing is reported once; the chain draws.
  void Prepare(std::string_view font) {
    const std::string language = TextEngine::Language();
    std::string key = language + '\x1f' + std::string(font);
    if (auto it = _chains.find(key); it != _chains.end()) {
      _chain = it->second;
      return;
    }
    std::vector<int> chain;
    auto add = [&](int index) {
      if (index >= 0 && std::find(chain.begin(), chain.end(), index) == chain.end()) chain.push_back(index);
    };
    if (!font.empty()) add(Named(font));
    add(_base);
    for (const FontFace& face : LanguageFaces(language)) add(FaceIndex(face));
    for (const FontFace& face : fonts::kFallbacks) add(FaceIndex(face));
    _chains[key] = chain;
    _chain = std::move(chain);
  }

  int Named(std::string_view font) {
    std::string key(font);
    if (auto it = _named.find(key); it != _named.end()) return it->second;
    int index = -1;
    if (auto file = Resources::Resolve(font, {".ttf", ".otf", ".ttc"})) {
      _faces.push_back({*file, 0});
      index = static_cast<int>(_faces.size()) - 1;
    } else {
      Log::Error("font not found: " + key + " (the default fonts draw it)");
    }
    _named[key] = index;
    return index;
  }

  int FaceIndex(const FontFace& face) {
    const std::string key = std::string(face.file) + '#' + std::to_string(face.face);
    if (auto it = _byFile.find(key); it != _byFile.end()) return it->second;
    int index = -1;
    if (auto path = FindFaceFile(face.file)) {
      _faces.push_back({*path, face.face});
      index = static_cast<int>(_faces.size()) - 1;
    }
    _byFile[key] = index;
    return index;
  }

  // The font of chain place `index` at `size`, opened on first use.
  TTF_Font* Font(int index, int size) {
    if (index < 0 || index >= static_cast<int>(_chain.size())) return nullptr;
    size = std::clamp(size, 4, 512);
    const int face = _chain[static_cast<size_t>(index)];
    auto key = std::make_pair(face, size);
    if (auto it = _fonts.find(key); it != _fonts.end()) return it->second;
    const FaceFile& file = _faces[static_cast<size_t>(face)];
    TTF_Font* f = TTF_OpenFontIndex(file.path.c_str(), size, file.face);
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    else Log::Error("text: cannot open " + file.path + ": " + TTF_GetError());
    _fonts[key] = f;
    return f;
  }

  static void SetScript(TTF_Font* f, const Run& run) {
    const char* name = "Latn";
    switch (run.script) {
      case Script::Arabic: name = "Arab"; break;
      case Script::Devanagari: name = "Deva"; break;
      case Script::Bengali: name = "Beng"; break;
      case Script::Cjk: name = "Hani"; break;
      default: break;
    }
    TTF_SetFontScriptName(f, name);
    TTF_SetFontDirection(f, (run.level & 1) ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
  }

  // The chain place of the first font that has the character (the first font when none has it).
  int FontFor(uint32_t cp, int size, int preferred) {
    // Trying the given font first keeps neighbouring characters together, which gives fewer and
    // longer runs.
    if (TTF_Font* f = Font(preferred, size); f && TTF_GlyphIsProvided32(f, cp)) return preferred;
    for (int i = 0; i < static_cast<int>(_chain.size()); ++i)
      if (TTF_Font* f = Font(i, size); f && TTF_GlyphIsProvided32(f, cp)) return i;
    return 0;
  }

  // One line cut into runs of one script, one font and one bidi level, in reading order.
  Line Runs(std::string_view text, int size, bool rightToLeft) {
    Line runs;
    const std::u32string chars = Utf8ToUtf32(text);
    bool anyRtl = rightToLeft;
    for (char32_t c : chars) anyRtl = anyRtl || ScriptOf(c) == Script::Arabic || (c >= 0x0590 && c <= 0x08FF);
    const std::vector<uint8_t> levels = anyRtl ? BidiLevels(chars, rightToLeft) : std::vector<uint8_t>(chars.size(), 0);
    size_t i = 0;
    for (size_t k = 0; k < chars.size(); ++k) {
      size_t start = i;
      uint32_t cp = Utf8Next(text, i);
      Script s = ScriptOf(cp);
      const uint8_t level = levels[k];
      int prev = runs.empty() ? 0 : runs.back().font;
      // Spaces, digits and punctuation stay with the run they are in when its font has them (the
      // CJK fallback font has no Latin digits: "レベル5" needs a second font for the 5).
      if (!runs.empty() && runs.back().level == level && (s == Script::Common || s == runs.back().script)) {
        TTF_Font* runFont = Font(prev, size);
        const bool runHasIt = runFont && (IsInvisibleMark(cp) || TTF_GlyphIsProvided32(runFont, cp));
        if (s == Script::Common ? runHasIt : FontFor(cp, size, prev) == prev) {
          runs.back().text.append(text.substr(start, i - start));
          continue;
        }
      }
      Run r;
      r.script = s == Script::Common ? Script::Latin : s;
      r.font = IsInvisibleMark(cp) ? prev : FontFor(cp, size, prev);
      r.level = level;
      r.text = std::string(text.substr(start, i - start));
      runs.push_back(std::move(r));
    }
    return runs;
  }

  int RunsWidth(const Line& runs, int size) {
    int w = 0;
    for (auto& r : runs) {
      TTF_Font* f = Font(r.font, size);
      int rw = 0, rh = 0;
      if (!f) continue;
      SetScript(f, r);
      if (TTF_SizeUTF8(f, r.text.c_str(), &rw, &rh) == 0) w += rw;
    }
    return w;
  }

  // The block's baseline and line distance: the tallest face its lines use. Arabic faces declare
  // room for the tallest stack of marks, far above what a word needs, so a line with Arabic in it
  // counts the rows its ink really takes, beyond the first face's own height.
  BlockMetrics Metrics(const std::vector<Line>& lines, const TextRequest& r) {
    BlockMetrics m;
    int ascent = 0, descent = 0, skip = 0;
    auto faceMetrics = [&](TTF_Font* f) {
      ascent = std::max(ascent, TTF_FontAscent(f));
      descent = std::max(descent, -TTF_FontDescent(f));
      skip = std::max(skip, TTF_FontLineSkip(f));
    };
    // Every block keeps at least the first face's height, so a line of Arabic sits on the same
    // baseline as a Latin one would (its ink may reach further).
    if (TTF_Font* f = Font(0, r.sizePx)) faceMetrics(f);
    for (const Line& l : lines) {
      const bool arabic = std::any_of(l.begin(), l.end(), [](const Run& run) { return run.script == Script::Arabic; });
      for (const Run& run : l) {
        TTF_Font* f = Font(run.font, r.sizePx);
        if (!f) continue;
        if (arabic) {
          const auto [above, below] = InkExtent(run, f, r.sizePx);
          ascent = std::max(ascent, above);
          descent = std::max(descent, below);
        } else {
          faceMetrics(f);
        }
      }
    }
    if (skip == 0 && ascent == 0) {
      ascent = r.sizePx;
      skip = static_cast<int>(static_cast<float>(r.sizePx) * 1.2f);
    }
    m.ascent = ascent;
    m.lineHeight = std::max(1.0f, static_cast<float>(std::max(skip, ascent + descent)) * std::max(0.1f, r.lineSpacing));
    return m;
  }

  // The rows a run's ink takes above and below the baseline, drawn once to find out.
  std::pair<int, int> InkExtent(const Run& run, TTF_Font* f, int size) {
    const std::string key = std::to_string(size) + '\x1f' + std::to_string(run.font) + '\x1f' + run.text;
    if (auto it = _ink.find(key); it != _ink.end()) return it->second;
    std::pair<int, int> extent{0, 0};
    SetScript(f, run);
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, run.text.c_str(), SDL_Color{255, 255, 255, 255})) {
      if (SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)) {
        int top = -1, bottom = -1;
        for (int py = 0; py < conv->h; ++py) {
          const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + py * conv->pitch);
          for (int px = 0; px < conv->w; ++px)
            if ((row[px] >> 24) > 24) {
              if (top < 0) top = py;
              bottom = py;
              break;
            }
        }
        if (top >= 0) extent = {TTF_FontAscent(f) - top + 1, bottom + 2 - TTF_FontAscent(f)};
        SDL_FreeSurface(conv);
      }
      SDL_FreeSurface(s);
    }
    if (_ink.size() > 4096) _ink.clear();
    _ink[key] = extent;
    return extent;
  }

  // Lines of runs: breaks at '\n', and at spaces (or between CJK characters) past the wrap width.
  // Each paragraph reads in the direction of its first letter; one without letters (a phone
  // number) reads left to right.
  std::vector<Line> Layout(const TextRequest& r) {
    std::vector<Line> lines;
    std::string_view text = r.text;
    size_t pos = 0;
    while (pos <= text.size()) {
      size_t nl = text.find('\n', pos);
      std::string_view para = text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
      const bool rtl = ParagraphIsRightToLeft(Utf8ToUtf32(para));
      if (r.wrapWidthPx <= 0) {
        lines.push_back(Runs(para, r.sizePx, rtl));
      } else {
        // Break into pieces: words with their trailing space, or single CJK characters.
        std::vector<std::string_view> pieces;
        size_t i = 0, start = 0;
        while (i < para.size()) {
          size_t at = i;
          uint32_t cp = Utf8Next(para, i);
          if (ScriptOf(cp) == Script::Cjk) {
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
          if (!line.empty() && RunsWidth(Runs(candidate, r.sizePx, rtl), r.sizePx) > r.wrapWidthPx) {
            while (!line.empty() && line.back() == ' ') line.pop_back();
            lines.push_back(Runs(line, r.sizePx, rtl));
            line = std::string(piece);
            while (!line.empty() && line.front() == ' ') line.erase(line.begin());
          } else {
            line = candidate;
          }
        }
        lines.push_back(Runs(line, r.sizePx, rtl));
      }
      if (nl == std::string_view::npos) break;
      pos = nl + 1;
    }
    return lines;
  }

  std::vector<FaceFile> _faces;  // every face known so far; opened only when a text needs it
  int _base = 0;
  std::vector<int> _chain;  // the request's faces, in preference order
  std::map<std::string, std::vector<int>> _chains;
  std::map<std::pair<int, int>, TTF_Font*> _fonts;
  std::map<std::string, int> _named;
  std::map<std::string, int> _byFile;
  std::map<std::string, std::pair<int, int>> _ink;
};

}  // namespace

std::unique_ptr<TextEngine> MakeTtfTextEngine() {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    Log::Error(std::string("text: SDL_ttf cannot start: ") + TTF_GetError());
    return nullptr;
  }
  std::vector<FaceFile> faces;
  // The base face draws every language's Latin letters and digits; without it the first fallback
  // that exists stands in.
  for (const FontFace& face : {kBaseFace, fonts::kDejaVu, fonts::kDroid})
    if (auto path = FindFaceFile(face.file)) {
      faces.push_back({*path, face.face});
      break;
    }
  if (faces.empty()) {
    Log::Error("text: no font found (looked in the content's Fonts/ and /usr/share/fonts): labels draw as placeholders");
    TTF_Quit();
    return nullptr;
  }
  return std::make_unique<TtfTextEngine>(0, std::move(faces));
}

}  // namespace runtime
