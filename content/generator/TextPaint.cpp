/*
 * Draws a line of UTF-8 text into a Picture with SDL_ttf, taking each character from the first
 * listed font that has it. Layout splits the text into runs of one font and one script and
 * measures them; MeasureText makes a block size of that, PaintText places the block and stamps it
 * in up to three passes, and TextPicture does both on a picture made to fit. The font list, the
 * opened fonts and the reported misses share one FontState, so SetFontFiles has to be called
 * before any text is measured or painted.
 */
#include "content/generator/TextPaint.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include <SDL.h>
#include <SDL_ttf.h>

namespace content {
namespace {

// unique_ptr does not call its deleter for null, so a font that failed to open can be stored like
// any other.
struct FontCloser {
  void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};

struct FontState {
  std::vector<std::string> files;
  // Keyed by index into `files` and size, and the owner of the fonts that runs point to.
  std::map<std::pair<size_t, int>, std::unique_ptr<TTF_Font, FontCloser>> open;
  bool ready = false;
  std::vector<std::string> problems;
};

FontState& State() {
  static FontState s;
  return s;
}

// `index` must be below files.size(). A failed open is cached as null, so a bad file is tried once
// per size, not once per character.
TTF_Font* Font(size_t index, int size) {
  FontState& s = State();
  if (!s.ready) {
    // `ready` stays false when SDL_ttf cannot start, so the next call tries again.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) return nullptr;
    s.ready = true;
  }
  auto key = std::make_pair(index, size);
  auto it = s.open.find(key);
  if (it == s.open.end())
    it = s.open.emplace(key, std::unique_ptr<TTF_Font, FontCloser>(TTF_OpenFont(s.files[index].c_str(), size))).first;
  return it->second.get();
}

std::vector<uint32_t> Decode(std::string_view s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The number of bytes that follow, read from the lead byte's top bits: 110xxxxx shifted by 5
    // is 6 (one), 1110xxxx by 4 is 14 (two), 11110xxx by 3 is 30 (three). Other bytes, or a
    // sequence cut off by the end, become U+FFFD and only one byte is passed.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= s.size())) {
      out.push_back(0xfffd);
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload. For C3 A9, 0xC3 & 0x1f is 3, and (3 << 6) | 0x29
    // gives U+00E9.
    uint32_t cp = extra == 0 ? c : c & (0x3f >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

// The way back from Decode, needed because Layout picks fonts by code point while SDL_ttf is given
// UTF-8. U+20AC becomes E2 82 AC.
void Encode(uint32_t cp, std::string& out) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3f)));
  }
}

// Which shaping a character needs; digits, spaces and punctuation go with their neighbours.
enum class Script { Common, Latin, Arabic, Devanagari, Cjk };

Script ScriptOf(uint32_t cp) {
  if ((cp >= 0x0600 && cp <= 0x06FF) || (cp >= 0x0750 && cp <= 0x077F) || (cp >= 0x08A0 && cp <= 0x08FF) ||
      (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF))
    return Script::Arabic;
  if (cp >= 0x0900 && cp <= 0x097F) return Script::Devanagari;
  if ((cp >= 0x3040 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) ||
      (cp >= 0x1100 && cp <= 0x11FF) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFF00 && cp <= 0xFFEF) ||
      (cp >= 0x3000 && cp <= 0x303F))
    return Script::Cjk;
  // Only ASCII counts as Common. Everything not matched above, Cyrillic or a currency sign
  // included, is treated as Latin.
  if (cp < 0x80 && !((cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z'))) return Script::Common;
  return Script::Latin;
}

// The setting stays on the font, and runs of different scripts may share one, so call this before
// each measuring and each drawing.
void Shape(TTF_Font* f, Script s) {
  switch (s) {
    case Script::Arabic:
      TTF_SetFontScriptName(f, "Arab");
      TTF_SetFontDirection(f, TTF_DIRECTION_RTL);
      break;
    case Script::Devanagari:
      TTF_SetFontScriptName(f, "Deva");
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

// Consecutive characters that one font draws with one shaping.
struct Run {
  // Borrowed from FontState: SetFontFiles closes it, so a run must not be kept across that call.
  TTF_Font* font;
  Script script;
  std::string text;
  int width = 0;
};

// Fails for empty text and as soon as one character has no font. On success the runs stand in
// drawing order from left to right, and ascent and descent are the largest of any run.
bool Layout(std::string_view utf8, int size, std::vector<Run>& runs, int& width, int& ascent, int& descent) {
  runs.clear();
  width = ascent = descent = 0;
  const auto& files = State().files;
  for (uint32_t cp : Decode(utf8)) {
    TTF_Font* chosen = nullptr;
    for (size_t i = 0; i < files.size() && !chosen; ++i) {
      TTF_Font* f = Font(i, size);
      // A space is taken from the first font that opens, without asking for a glyph, so it can
      // split a text otherwise drawn by a later font.
      if (f && (cp == ' ' || TTF_GlyphIsProvided32(f, cp))) chosen = f;
    }
    if (!chosen) return false;
    Script script = ScriptOf(cp);
    // Common characters join whatever run precedes them, and a run that is still all Common takes
    // the script of its first letter. With one font "12 abc" is therefore a single Latin run.
    bool joins = !runs.empty() && runs.back().font == chosen &&
                 (script == Script::Common || runs.back().script == script || runs.back().script == Script::Common);
    if (joins) {
      if (runs.back().script == Script::Common) runs.back().script = script;
    } else {
      runs.push_back(Run{chosen, script, {}});
    }
    Encode(cp, runs.back().text);
  }
  // Right-to-left text (its first letters Arabic) reads its runs from the right.
  for (const Run& r : runs) {
    if (r.script == Script::Common) continue;
    // Only the order of the runs is turned round; the letters inside a run are left to the
    // direction Shape sets.
    if (r.script == Script::Arabic) std::reverse(runs.begin(), runs.end());
    break;
  }
  for (Run& r : runs) {
    int h = 0;
    Shape(r.font, r.script);
    TTF_SizeUTF8(r.font, r.text.c_str(), &r.width, &h);
    width += r.width;
    ascent = std::max(ascent, TTF_FontAscent(r.font));
    // SDL_ttf gives the descent as a negative number, hence the sign.
    descent = std::max(descent, -TTF_FontDescent(r.font));
  }
  return !runs.empty();
}

// Draws the coverage of a white rendering of `text` tinted with `color`, top-left at (x, y).
void Stamp(Picture& p, TTF_Font* font, const std::string& text, int x, int y, Rgba color) {
  SDL_Color white{255, 255, 255, 255};
  SDL_Surface* raw = TTF_RenderUTF8_Blended(font, text.c_str(), white);
  if (!raw) return;
  // RGBA32 has its bytes in the order R, G, B, A on every platform, so the alpha read below is at
  // offset 3.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return;
  SDL_LockSurface(s);
  for (int j = 0; j < s->h; ++j) {
    // Rows are `pitch` bytes apart, which can be more than 4 * w.
    const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + static_cast<ptrdiff_t>(j) * s->pitch;
    for (int i = 0; i < s->w; ++i) {
      float a = row[i * 4 + 3] / 255.0f;
      if (a > 0.0f) p.Blend(x + i, y + j, color, a);
    }
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
}
}  // namespace

Picture TextPicture(std::string_view utf8, const TextStyle& style, int padding) {
  glm::vec2 size = MeasureText(utf8, style);
  // MeasureText gives zero both for a miss and for empty text; PaintText records a problem only
  // for the miss.
  if (size.x <= 0.0f) {
    Picture none(1, 1);
    PaintText(none, utf8, {0, 0}, style);  // keeps the miss for the tool's report
    return none;
  }
  // The measured height includes the shadow. With 34 pixels of text, a shadow of 6 and no outline
  // or padding, h is 40 and the centre 17: the text fills 0 to 34 and its shadow 6 to 40.
  int w = static_cast<int>(std::ceil(size.x)) + 2 * padding, h = static_cast<int>(std::ceil(size.y)) + 2 * padding;
  Picture p(w, h);
  // The shadow hangs below, so the text sits that much above the middle.
  PaintText(p, utf8, {w * 0.5f, (h - style.shadow) * 0.5f}, style);
  return p;
}

void SetFontFiles(std::vector<std::string> files) {
  FontState& s = State();
  // The cache goes by index, so an old font would otherwise answer for the new file in the same
  // place.
  s.open.clear();
  s.files = std::move(files);
}

const std::vector<std::string>& FontFiles() { return State().files; }

std::vector<std::string> TakeTextProblems() {
  std::vector<std::string> out;
  out.swap(State().problems);
  return out;
}

glm::vec2 MeasureText(std::string_view utf8, const TextStyle& style) {
  std::vector<Run> runs;
  int w, a, d;
  // Rounded just as in PaintText, so both lay the text out at the same size.
  if (!Layout(utf8, std::max(1, static_cast<int>(std::lround(style.size))), runs, w, a, d)) return {0, 0};
  float extra = 2.0f * style.outline;
  return {w + extra, a + d + extra + style.shadow};
}

bool PaintText(Picture& picture, std::string_view utf8, glm::vec2 centre, TextStyle style, float maxWidth) {
  if (utf8.empty()) return true;
  if (maxWidth > 0.0f) {
    glm::vec2 size = MeasureText(utf8, style);
    if (size.x > maxWidth && size.x > 0.0f) {
      // A text 200 wide with a maxWidth of 150 gives k = 0.75, so size 40 becomes 30 and an
      // outline of 4 becomes 3. The style is a copy; the caller's stays as it was.
      float k = maxWidth / size.x;
      style.size *= k;
      style.outline *= k;
      style.shadow *= k;
    }
  }
  int size = std::max(1, static_cast<int>(std::lround(style.size)));
  int outline = static_cast<int>(std::lround(style.outline));
  std::vector<Run> runs;
  int width, ascent, descent;
  // Laid out before anything is drawn, so a text with one missing character leaves the picture
  // untouched.
  if (!Layout(utf8, size, runs, width, ascent, descent)) {
    State().problems.push_back("no font draws \"" + std::string(utf8) + "\" (fonts: " +
                               std::to_string(State().files.size()) + ")");
    return false;
  }
  // The block's top-left, so the text's ink box (ascent + descent) sits centred.
  int x0 = static_cast<int>(std::lround(centre.x - width * 0.5f));
  // With ascent 30, descent 10 and centre 50 the baseline is 60, so the text reaches from 30 to
  // 70.
  int baseline = static_cast<int>(std::lround(centre.y + (ascent - descent) * 0.5f));
  // Every pass starts again at x0 and steps by the widths Layout measured without an outline, so
  // the runs keep their columns from pass to pass.
  auto pass = [&](int dx, int dy, int outlinePx, Rgba color) {
    int x = x0;
    for (const Run& r : runs) {
      TTF_SetFontOutline(r.font, outlinePx);
      Shape(r.font, r.script);
      Stamp(picture, r.font, r.text, x + dx - outlinePx, baseline - TTF_FontAscent(r.font) + dy - outlinePx, color);
      // The font is cached and shared; an outline left on it would change what the next Layout
      // measures.
      TTF_SetFontOutline(r.font, 0);
      x += r.width;
    }
  };
  int shadow = static_cast<int>(std::lround(style.shadow));
  // Drawn from back to front. The shadow uses the outline's width too, so it has the shape of the
  // outlined text.
  if (shadow > 0) pass(0, shadow, outline, style.shadowColor);
  if (outline > 0) pass(0, 0, outline, style.outlineColor);
  pass(0, 0, 0, style.color);
  return true;
}

}  // namespace content
