/*
 * Paints buttons, panels, icons, plates and money in code, each on a new Picture that starts
 * transparent. Shapes are filled from back to front: a dark edge or shadow first, then the face,
 * often with a vertical gradient, then details such as outlines, highlights or text. Icons are
 * laid out on a 100 x 100 grid and the money pictures in fractions of their size, so both scale
 * with the size asked for. The money pictures share two face painters, which draw a coin or a note
 * at a given place on an existing canvas, so piles are built by calling them repeatedly.
 */
#include "content/generator/Sprites.h"

#include <algorithm>
#include <cmath>

#include <glm/vec3.hpp>

#include "content/generator/Shapes.h"
#include "content/generator/TextPaint.h"

namespace content {

Picture RoundedButton(int width, int height, const ButtonStyle& style) {
  Picture p(width, height);
  float w = static_cast<float>(width), h = static_cast<float>(height);
  float o = style.outline;
  // Lip, then face, then the outline around both.
  Shape whole = RoundedRect({o * 0.5f, o * 0.5f}, {w - o * 0.5f, h - o * 0.5f}, style.radius);
  // The face painted next stops style.depth higher, so a strip of this darker fill stays visible
  // at the bottom as the lip.
  p.FillShape(whole, Shade(style.face, -0.35f));
  Shape face = RoundedRect({o * 0.5f, o * 0.5f}, {w - o * 0.5f, h - o * 0.5f - style.depth}, style.radius);
  float top = o, bottom = h - style.depth - o;
  p.FillShape(face, [&](glm::vec2 q) {
    // The gradient goes from 0.12 lighter at the top to 0.08 darker at the bottom. The minimum of
    // 1 avoids dividing by zero when the face has no height.
    float t = std::clamp((q.y - top) / std::max(1.0f, bottom - top), 0.0f, 1.0f);
    return Shade(style.face, 0.12f - 0.2f * t);
  });
  if (style.gloss) {
    Shape band = RoundedRect({o + style.radius * 0.5f, o + 4.0f},
                             {w - o - style.radius * 0.5f, o + (bottom - top) * 0.42f},
                             style.radius * 0.6f);
    p.FillShape(band, Rgba(1, 1, 1, 0.22f));
  }
  // Outline keeps its band inside the shape, so the line is not cut by the picture's edge. It
  // comes last to cover the rims of lip, face and gloss.
  if (o > 0.0f) p.FillShape(Outline(whole, o), style.outlineColor);
  return p;
}

// The order is left, bottom, right, top, as Output::Sprite expects. Two spare pixels keep the
// curve's soft edge out of the stretched middle, and the bottom also holds the lip: radius 18 and
// depth 6 give 20, 26, 20, 20.
glm::vec4 SliceBorder(float radius, float depth) {
  float r = std::ceil(radius) + 2.0f;
  return glm::vec4(r, r + depth, r, r);
}

Picture PanelBackground(int width, int height, Rgba body, Rgba header, float radius, float headerHeight) {
  Picture p(width, height);
  float w = static_cast<float>(width), h = static_cast<float>(height);
  const float shadow = 10.0f;
  // A soft shadow: the card's shape blurred by distance.
  Shape card = RoundedRect({shadow, shadow * 0.5f}, {w - shadow, h - shadow * 1.5f}, radius);
  p.FillShape(Grow(card, shadow), [&](glm::vec2 q) {
    float d = card(q - glm::vec2(0, shadow * 0.5f));
    // Full strength up to the edge of the card shifted 5 pixels down, then a squared fall: 5
    // pixels further out a is 0.5 and the alpha 0.07.
    float a = std::clamp(1.0f - d / shadow, 0.0f, 1.0f);
    return Rgba(0, 0, 0, 0.28f * a * a);
  });
  p.FillShape(card, body);
  if (headerHeight > 0.0f) {
    // The rectangle cut away is wider than the card and reaches past its bottom, so only the
    // card's top remains, with its rounded corners and a straight lower edge. The check above also
    // keeps the division by headerHeight valid.
    Shape band = Subtract(card, RoundedRect({0, shadow * 0.5f + headerHeight}, {w, h * 2}, 0));
    p.FillShape(band, [&](glm::vec2 q) {
      float t = std::clamp((q.y - shadow * 0.5f) / headerHeight, 0.0f, 1.0f);
      return Shade(header, 0.15f - 0.25f * t);
    });
  }
  p.FillShape(Outline(card, 4.0f), Shade(header, -0.3f));
  return p;
}

}  // namespace content

namespace content {
namespace {
constexpr float kPi = 3.14159265358979f;

// Shapes drawn on a 100 x 100 design grid, scaled to the picture.
struct Grid {
  // Pixels per grid unit, for example 0.64 for a 64-pixel icon. P scales points and L scales
  // lengths; a raw grid number passed as pixels would not follow the icon's size.
  float u;
  glm::vec2 P(float x, float y) const { return {x * u, y * u}; }
  float L(float v) const { return v * u; }
};

Shape Box(const Grid& g, float x0, float y0, float x1, float y1, float r = 0) {
  return RoundedRect(g.P(x0, y0), g.P(x1, y1), g.L(r));
}

Shape Line(const Grid& g, float x0, float y0, float x1, float y1, float w) {
  return Segment(g.P(x0, y0), g.P(x1, y1), g.L(w));
}

// The cone starts at x = 30, inside the box that ends at 34, so the two join without a gap.
Shape Speaker(const Grid& g) {
  return Union(Box(g, 14, 38, 34, 62, 3),
               Polygon({g.P(30, 38), g.P(52, 18), g.P(52, 82), g.P(30, 62)}));
}

Shape Arc(const Grid& g, float radius, float width) {
  // The right part of a ring around the speaker's mouth.
  Shape ring = Outline(Circle(g.P(50, 50), g.L(radius + width * 0.5f)), g.L(width));
  return Subtract(ring, Box(g, -10, -10, 60, 110));
}

Shape Gear(const Grid& g) {
  Shape s = Circle(g.P(50, 50), g.L(30));
  for (int i = 0; i < 8; ++i) {
    float a = i * kPi / 4;
    glm::vec2 d(std::cos(a), std::sin(a)), n(-d.y, d.x);
    glm::vec2 c = g.P(50, 50);
    float r0 = g.L(24), r1 = g.L(44), w = g.L(8);
    // Each tooth starts at 24, inside the hub's radius of 30, so it joins the hub, and narrows
    // from half-width 8 to 6.4. Union keeps a copy of the old s, so assigning the result back to s
    // is fine.
    s = Union(s, Polygon({c + d * r0 - n * w, c + d * r1 - n * w * 0.8f, c + d * r1 + n * w * 0.8f,
                          c + d * r0 + n * w}));
  }
  return Subtract(s, Circle(g.P(50, 50), g.L(13)));
}

// The returned shape holds scaled copies of all numbers, so it does not need g afterwards.
Shape IconShape(IconKind kind, const Grid& g) {
  switch (kind) {
    case IconKind::Close:
      return Union(Line(g, 24, 24, 76, 76, 16), Line(g, 76, 24, 24, 76, 16));
    case IconKind::Check:
      return Union(Line(g, 18, 52, 40, 74, 16), Line(g, 40, 74, 82, 28, 16));
    case IconKind::Plus:
      return Union(Line(g, 50, 18, 50, 82, 16), Line(g, 18, 50, 82, 50, 16));
    case IconKind::Minus:
      return Line(g, 18, 50, 82, 50, 16);
    case IconKind::ArrowLeft:
      return Union(Line(g, 24, 50, 80, 50, 14), Union(Line(g, 24, 50, 48, 26, 14), Line(g, 24, 50, 48, 74, 14)));
    case IconKind::ArrowRight:
      return Union(Line(g, 20, 50, 76, 50, 14), Union(Line(g, 76, 50, 52, 26, 14), Line(g, 76, 50, 52, 74, 14)));
    case IconKind::Play:
      return Grow(Polygon({g.P(32, 20), g.P(80, 50), g.P(32, 80)}), g.L(4));
    case IconKind::Pause:
      return Union(Box(g, 26, 20, 44, 80, 5), Box(g, 56, 20, 74, 80, 5));
    case IconKind::Lock: {
      // The ring spans 12 to 22 units around x = 50, so its sides cover x 28..38 and 62..72,
      // exactly where the two legs continue it. The legs end at 50, inside the body that starts at
      // 46.
      Shape shackle = Subtract(Outline(Circle(g.P(50, 38), g.L(22)), g.L(10)), Box(g, 0, 40, 100, 100));
      shackle = Union(shackle, Union(Box(g, 28, 36, 38, 50), Box(g, 62, 36, 72, 50)));
      Shape body = Box(g, 18, 46, 82, 88, 8);
      Shape hole = Union(Circle(g.P(50, 62), g.L(7)), Box(g, 46, 62, 54, 76, 2));
      return Union(shackle, Subtract(body, hole));
    }
    case IconKind::Sound:
      return Union(Speaker(g), Union(Arc(g, 16, 7), Arc(g, 30, 7)));
    case IconKind::Mute:
      return Union(Speaker(g), Union(Line(g, 62, 36, 86, 64, 9), Line(g, 86, 36, 62, 64, 9)));
    case IconKind::Home: {
      Shape roof = Grow(Polygon({g.P(50, 14), g.P(88, 48), g.P(12, 48)}), g.L(3));
      // The door is cut down to 90, past the wall's end at 86, so it is open at the bottom. The
      // walls start at 44, above the roof's base at 48, so the two overlap.
      Shape body = Subtract(Box(g, 22, 44, 78, 86, 4), Box(g, 42, 60, 58, 90, 3));
      return Union(roof, body);
    }
    case IconKind::Question: {
      // Cutting the lower-left quarter out of the ring leaves the hook, and the slanted line below
      // carries it towards the dot.
      Shape hook = Subtract(Outline(Circle(g.P(50, 36), g.L(22)), g.L(13)), Box(g, 0, 36, 50, 100));
      return Union(Union(hook, Line(g, 56, 56, 50, 64, 13)), Circle(g.P(50, 82), g.L(8)));
    }
    case IconKind::Gift: {
      Shape box = Union(Box(g, 16, 38, 84, 54, 4), Box(g, 22, 54, 78, 88, 4));
      Shape ribbon = Box(g, 45, 38, 55, 88);
      Shape bow = Union(Outline(Circle(g.P(38, 28), g.L(11)), g.L(7)), Outline(Circle(g.P(62, 28), g.L(11)), g.L(7)));
      // The ribbon cut from the box is 3 units wider on each side than the one put back. That gap
      // keeps it visible although the whole icon is filled with one colour.
      return Union(Subtract(box, Grow(ribbon, g.L(3))), Union(ribbon, bow));
    }
    case IconKind::Video: {
      Shape screen = Box(g, 10, 26, 72, 74, 10);
      Shape lens = Polygon({g.P(74, 44), g.P(92, 30), g.P(92, 70), g.P(74, 56)});
      Shape play = Polygon({g.P(34, 38), g.P(52, 50), g.P(34, 62)});
      return Union(Subtract(screen, play), lens);
    }
    case IconKind::Settings:
      return Gear(g);
  }
  // Reached only for a kind without a case above; it draws a plain disc.
  return Circle(g.P(50, 50), g.L(30));
}

Picture Paint(int size, const Shape& shape, Rgba color, Rgba outline, float outlinePx) {
  Picture p(size, size);
  // The grown copy lies under the shape, so only the part outside the shape's edge shows. A
  // transparent outline colour or zero width skips it.
  if (outline.a > 0.0f && outlinePx > 0.0f) p.FillShape(Grow(shape, outlinePx), outline);
  p.FillShape(shape, color);
  return p;
}

TextStyle Bold(float size, Rgba color, float outline = 0, Rgba outlineColor = Hex(0x000000)) {
  TextStyle s;
  s.size = size;
  s.color = color;
  s.outline = outline;
  s.outlineColor = outlineColor;
  return s;
}
}  // namespace

Picture Icon(IconKind kind, int size, Rgba color, Rgba outline) {
  Grid g{size / 100.0f};
  // The outline is 4% of the size but at least one pixel: 64 gives 2.56, while 20 gives 1 instead
  // of 0.8.
  return Paint(size, IconShape(kind, g), color, outline, std::max(1.0f, size * 0.04f));
}

Picture StarIcon(int size, bool filled, Rgba fill) {
  Picture p(size, size);
  float s = static_cast<float>(size);
  // Slightly below the middle: the top tip sits at 0.09 of the size and the two Grow steps add
  // 0.065, so it still fits. Centred at 0.5 it would be cut off.
  glm::vec2 c(s * 0.5f, s * 0.53f);
  Shape star = Grow(Star(c, s * 0.44f, s * 0.2f), s * 0.03f);
  // An unfilled star ignores fill and uses grey; its highlight is fainter too.
  Rgba face = filled ? fill : Hex(0x9a9a9a);
  p.FillShape(Grow(star, s * 0.035f), Shade(face, -0.45f));
  p.FillShape(star, [&](glm::vec2 q) {
    float t = std::clamp((q.y - c.y + s * 0.44f) / (s * 0.88f), 0.0f, 1.0f);
    return Shade(face, 0.25f - 0.4f * t);
  });
  // A highlight on the upper-left tips.
  p.FillShape(Grow(Star(c - glm::vec2(s * 0.03f, s * 0.04f), s * 0.25f, s * 0.1f), 0.0f), Rgba(1, 1, 1, filled ? 0.25f : 0.12f));
  return p;
}

Picture Switch(int width, int height, bool on, Rgba onColor, Rgba offColor) {
  Picture p(width, height);
  float w = static_cast<float>(width), h = static_cast<float>(height);
  // The radius is more than half the inset track's height, so RoundedRect caps it and the ends
  // become half circles.
  Shape track = RoundedRect({2, 2}, {w - 2, h - 2}, h * 0.5f);
  Rgba face = on ? onColor : offColor;
  p.FillShape(Grow(track, 1.5f), Shade(face, -0.35f));
  p.FillShape(track, face);
  // At height 40 the knob's radius is 16 and its centre lies 20 from the end, which leaves 4
  // pixels around it.
  float r = h * 0.5f - h * 0.1f;
  glm::vec2 knob(on ? w - h * 0.5f : h * 0.5f, h * 0.5f);
  // The shadow goes first, slightly lower, so only a thin crescent shows under the knob.
  p.FillShape(Circle(knob + glm::vec2(0, h * 0.04f), r), Rgba(0, 0, 0, 0.25f));
  p.FillShape(Circle(knob, r), Hex(0xffffff));
  p.FillShape(Outline(Circle(knob, r), 1.5f), Hex(0x000000, 0.15f));
  return p;
}

Picture Pill(int width, int height, Rgba color, float outline) {
  Picture p(width, height);
  float w = static_cast<float>(width), h = static_cast<float>(height);
  // Inset by half the outline to leave room for the soft edge; the oversized radius is capped,
  // giving round ends.
  Shape bar = RoundedRect({outline * 0.5f, outline * 0.5f}, {w - outline * 0.5f, h - outline * 0.5f}, h * 0.5f);
  p.FillShape(bar, [&](glm::vec2 q) {
    float t = std::clamp(q.y / h, 0.0f, 1.0f);
    return Shade(color, 0.2f - 0.3f * t);
  });
  if (outline > 0.0f) p.FillShape(Outline(bar, outline), Shade(color, -0.45f));
  return p;
}

Picture Dot(int size, Rgba color) {
  Picture p(size, size);
  float s = static_cast<float>(size);
  glm::vec2 c(s * 0.5f);
  p.FillShape(Circle(c, s * 0.46f), Hex(0xffffff));
  // The smaller disc leaves a white ring a tenth of the size wide around the colour.
  p.FillShape(Circle(c, s * 0.36f), color);
  p.FillShape(Circle(c - glm::vec2(s * 0.1f), s * 0.1f), Rgba(1, 1, 1, 0.35f));
  return p;
}

Picture NumberPlate(int width, int height, std::string_view text, const PlateStyle& style) {
  Picture p(width, height);
  float w = static_cast<float>(width), h = static_cast<float>(height);
  float rim = std::max(1.0f, h * style.rimWidth);
  Shape plate = RoundedRect({rim * 0.5f, rim * 0.5f}, {w - rim * 0.5f, h - rim * 0.5f}, h * style.radius);
  p.FillShape(plate, style.rim);
  // The shrunk plate covers the middle of the rim colour, so a border one rim wide remains. At
  // height 50 and rimWidth 0.06 that is 3 pixels.
  p.FillShape(Grow(plate, -rim), style.plate);
  PaintText(p, text, {w * 0.5f, h * 0.5f}, Bold(h * 0.7f, style.text), w - 4.0f * rim);
  return p;
}

Picture NumberPlate(int width, int height, long long number, const PlateStyle& style) {
  // The temporary string lives until the call returns, so the view of it stays valid while the
  // text is painted.
  return NumberPlate(width, height, std::to_string(number), style);
}

// Codes are compared exactly, in upper case; an unknown, lower-case or empty code gets the dollar
// sign.
std::string CurrencySymbol(std::string_view cc) {
  struct Entry {
    const char* country;
    const char* symbol;
  };
  // Short symbols that fit on a coin; letters where the sign needs shaping the painter lacks.
  static const Entry table[] = {
      {"US", "$"},   {"CA", "$"},   {"AU", "$"},  {"MX", "$"},   {"BR", "R$"}, {"GB", "£"},
      {"DE", "€"},   {"FR", "€"},   {"ES", "€"},  {"IT", "€"},   {"RU", "₽"},  {"JP", "¥"},
      {"CN", "¥"},   {"KR", "₩"},   {"IN", "₹"},  {"PK", "Rs"},  {"NP", "Rs"}, {"BD", "Tk"},
      {"AE", "AED"}, {"SA", "SAR"}, {"PE", "S/"}, {"PH", "₱"},   {"ID", "Rp"}, {"TR", "₺"},
      {"VN", "₫"},   {"TH", "฿"},   {"EG", "E£"}, {"NG", "₦"},
  };
  for (const Entry& e : table)
    if (cc == e.country) return e.symbol;
  return "$";
}

// Built on the first call and kept for the rest of the run, so callers may hold the reference.
// Each code listed has a row in CurrencySymbol; a new one without a row would show the dollar
// sign.
const std::vector<std::string>& KnownCountries() {
  static const std::vector<std::string> list = {"AE", "AU", "BD", "BR", "CA", "CN", "DE", "FR", "GB", "ID", "IN",
                                                "JP", "KR", "MX", "NP", "PE", "PH", "PK", "RU", "SA", "US"};
  return list;
}

Rgba CurrencyColor(std::string_view cc) {
  struct Entry {
    const char* country;
    uint32_t color;
  };
  static const Entry table[] = {{"US", 0x5fae5a}, {"GB", 0x8a5fb8}, {"DE", 0x4f86c6}, {"FR", 0x4f86c6},
                                {"JP", 0xb88a5f}, {"IN", 0xc46aa0}, {"BR", 0x3fa7a0}, {"RU", 0x6a8fc4},
                                {"CN", 0xd0584c}, {"KR", 0x6aa5d0}};
  for (const Entry& e : table)
    if (cc == e.country) return Hex(e.color);
  // Others: a hue from the code, kept soft.
  uint32_t h = 0;
  // The same code gives the same colour on every run. "AU" is 65 * 31 + 85 = 2100, and 2100 % 360
  // = 300 gives hue 5, so rgb is (1, 0, 1). The unsigned cast keeps the result independent of
  // whether char is signed.
  for (char c : cc) h = h * 31u + static_cast<unsigned char>(c);
  float hue = static_cast<float>(h % 360u) / 60.0f;
  float x = 1.0f - std::abs(std::fmod(hue, 2.0f) - 1.0f);
  glm::vec3 rgb = hue < 1 ? glm::vec3(1, x, 0) : hue < 2 ? glm::vec3(x, 1, 0) : hue < 3 ? glm::vec3(0, 1, x)
                : hue < 4 ? glm::vec3(0, x, 1) : hue < 5 ? glm::vec3(x, 0, 1) : glm::vec3(1, 0, x);
  // Squeezes the channels into 0.35..0.75, so "AU" ends as (0.75, 0.35, 0.75). An empty code has
  // hue 0 and gives a soft red.
  return Rgba(glm::vec3(0.35f) + rgb * 0.4f, 1.0f);
}

namespace {
// With star set, label is not used. The dark edge reaches 1.08 radii below c, so callers must
// leave that room.
void CoinFace(Picture& p, glm::vec2 c, float r, std::string_view label, bool star) {
  Rgba gold = Hex(0xffc928), dark = Hex(0xb9771a);
  p.FillShape(Circle(c + glm::vec2(0, r * 0.08f), r), dark);  // the coin's edge
  p.FillShape(Circle(c, r), [&](glm::vec2 q) {
    float t = std::clamp((q.y - c.y + r) / (2 * r), 0.0f, 1.0f);
    return Shade(gold, 0.25f - 0.35f * t);
  });
  p.FillShape(Outline(Circle(c, r * 0.78f), std::max(1.0f, r * 0.06f)), Shade(gold, -0.25f));
  if (star) {
    p.FillShape(Star(c, r * 0.5f, r * 0.22f), Shade(gold, -0.3f));
  } else {
    PaintText(p, label, c, Bold(r * 0.95f, Shade(gold, -0.5f)), r * 1.3f);
  }
}

void NoteFace(Picture& p, glm::vec2 min, glm::vec2 max, std::string_view cc) {
  Rgba paper = CurrencyColor(cc);
  float h = max.y - min.y;
  Shape note = RoundedRect(min, max, h * 0.08f);
  // The larger dark copy lies under the note and shows as a border of 3% of its height, at least
  // one pixel. It extends outside min and max.
  p.FillShape(Grow(note, std::max(1.0f, h * 0.03f)), Shade(paper, -0.45f));
  p.FillShape(note, [&](glm::vec2 q) {
    float t = std::clamp((q.y - min.y) / h, 0.0f, 1.0f);
    return Shade(paper, 0.2f - 0.2f * t);
  });
  // Shrinking the note by a tenth of its height first puts this light frame inside the paper,
  // parallel to its edge.
  p.FillShape(Outline(Grow(note, -h * 0.1f), std::max(1.0f, h * 0.03f)), Shade(paper, 0.35f));
  glm::vec2 c = (min + max) * 0.5f;
  float r = h * 0.3f;
  p.FillShape(Circle(c, r), Shade(paper, 0.45f));
  PaintText(p, CurrencySymbol(cc), c, Bold(r * 1.1f, Shade(paper, -0.5f)), r * 1.6f);
}
}  // namespace

Picture MoneyCoin(int size, std::string_view cc) {
  Picture p(size, size);
  float s = static_cast<float>(size);
  // The centre sits above the middle to make room for the edge: the face starts at 0.02 of the
  // size and the edge ends near 0.935.
  CoinFace(p, {s * 0.5f, s * 0.46f}, s * 0.44f, CurrencySymbol(cc), false);
  return p;
}

Picture MoneyNote(int width, int height, std::string_view cc) {
  Picture p(width, height);
  // The margin leaves room for the border NoteFace paints outside the note: at height 100 it is 6,
  // while the border is 2.64.
  float m = std::max(2.0f, height * 0.06f);
  NoteFace(p, {m, m}, {width - m, height - m}, cc);
  return p;
}

Picture MoneyPile(int size, std::string_view cc) {
  Picture p(size, size);
  float s = static_cast<float>(size);
  // Three notes fanned upward, a coin in front.
  for (int i = 0; i < 3; ++i) {
    // The first note lies lowest and furthest left. Each next one moves up by 0.1 and right by
    // 0.04 of the size and covers part of the one before.
    float dy = s * (0.3f - 0.1f * i), dx = s * 0.04f * (i - 1);
    NoteFace(p, {s * 0.06f + dx, s * 0.12f + dy}, {s * 0.86f + dx, s * 0.5f + dy}, cc);
  }
  CoinFace(p, {s * 0.72f, s * 0.74f}, s * 0.2f, CurrencySymbol(cc), false);
  return p;
}

Picture GameCoin(int size) {
  Picture p(size, size);
  float s = static_cast<float>(size);
  // The label is empty because the star takes its place.
  CoinFace(p, {s * 0.5f, s * 0.46f}, s * 0.44f, {}, true);
  return p;
}

Picture GameCoinPile(int size) {
  Picture p(size, size);
  float s = static_cast<float>(size);
  const glm::vec2 spots[] = {{0.3f, 0.66f}, {0.7f, 0.66f}, {0.5f, 0.6f}, {0.38f, 0.4f}, {0.62f, 0.42f}, {0.5f, 0.26f}};
  // Painted in list order, so the lower coins come first and the upper ones overlap them. With
  // radius 0.22 the top coin still starts at 0.04 of the size.
  for (glm::vec2 at : spots) CoinFace(p, at * s, s * 0.22f, {}, true);
  return p;
}

}  // namespace content
