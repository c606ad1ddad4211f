// The pictures of the reward screens: card, buttons, bars and fields; the prize wheel and its
// pointer; item icons; the payment channels of every country the game knows; skin cell faces.
#include <cmath>
#include <string>
#include <vector>

#include "content/generator/Output.h"
#include "content/generator/Picture.h"
#include "content/generator/Shapes.h"
#include "content/generator/Sprites.h"
#include "content/generator/Template.h"
#include "content/generator/panels/RewardParts.h"

using namespace content;

namespace {

// Draws the reward, lucky draw, payment and skin pictures from plain shapes and writes each one
// out as a sprite. Small painters each build a Picture by filling shapes in order, so a later
// shape covers an earlier one and the order of the calls is part of the drawing. Coordinates are
// pixels from the top-left corner with y growing downward, which is why "up" is a negative y or a
// minus cosine. The step at the end runs the painters with sizes and colours and pairs the results
// with paths, many of them shared constants that the templates use too. Pictures meant to stretch
// also get a border that keeps their corners out of the stretched middle.
constexpr float kPi = 3.14159265f;

// The rim is a full disc that the smaller fill disc then covers, leaving a ring of rimWidth. For
// size 120 and rimWidth 7 the rim reaches radius 58 and the fill 51. The size must be large enough
// for the fill radius to stay positive.
Picture Disc(int size, Rgba fill, Rgba rim, float rimWidth = 6) {
  Picture p(size, size);
  const float r = size * 0.5f;
  p.FillShape(Circle({r, r}, r - 2), rim);
  p.FillShape(Circle({r, r}, r - 2 - rimWidth), fill);
  return p;
}

// Two strokes cross between 33% and 67% of the size, which leaves them well inside the red fill.
// At size 120 they run from 39.6 to 80.4 and are given a thickness of 13.2.
Picture Cross(int size) {
  Picture p = Disc(size, Hex(0xe53935), Hex(0xffffff), 7);
  const float s = static_cast<float>(size);
  p.FillShape(Segment({s * 0.33f, s * 0.33f}, {s * 0.67f, s * 0.67f}, s * 0.11f), Hex(0xffffff));
  p.FillShape(Segment({s * 0.67f, s * 0.33f}, {s * 0.33f, s * 0.67f}, s * 0.11f), Hex(0xffffff));
  return p;
}

// Fills the whole shape with the edge colour and then lays the face inside it. The radius should
// fit half the shorter side: the 48 pixel high bars leave 23 after the one pixel margins and use
// at most 22.
Picture RoundedFrame(int w, int h, float radius, Rgba face, Rgba edge, float edgeWidth) {
  Picture p(w, h);
  // The edge also lies under the face, so a see-through face such as the price tag's sits on the
  // edge colour and not on an empty canvas.
  p.FillShape(RoundedRect({1, 1}, {w - 1.0f, h - 1.0f}, radius), edge);
  // The inner radius shrinks by the edge width so that the rim keeps its thickness around the
  // corners: radius 26 with edge 4 gives 22. The floor of 2 keeps the radius positive when the
  // edge is as wide as the radius.
  p.FillShape(RoundedRect({1 + edgeWidth, 1 + edgeWidth}, {w - 1 - edgeWidth, h - 1 - edgeWidth},
                          std::max(radius - edgeWidth, 2.0f)),
              face);
  return p;
}

// Only the rim of a rounded rectangle; the middle stays see-through.
Picture Frame(int w, int h, float radius, Rgba edge, float edgeWidth) {
  Picture p(w, h);
  // The middle is cut out of the shape before filling, because covering it with a face, as
  // RoundedFrame does, would hide what lies behind the frame.
  p.FillShape(Subtract(RoundedRect({1, 1}, {w - 1.0f, h - 1.0f}, radius),
                       RoundedRect({1 + edgeWidth, 1 + edgeWidth}, {w - 1 - edgeWidth, h - 1 - edgeWidth},
                                   std::max(radius - edgeWidth, 2.0f))),
              edge);
  return p;
}

// The dark disc sits lower than the bright one, so more of it shows at the bottom and the coin
// looks thick. At size 64 the dark disc ends at y 64 and the bright one at y 58.
Picture CoinFace(int size) {
  Picture p(size, size);
  const float r = size * 0.5f;
  p.FillShape(Circle({r, r + 3}, r - 3), Hex(0xb8860b));
  p.FillShape(Circle({r, r - 1}, r - 5), Hex(0xffc83d));
  // The floor of 2 keeps the ring visible on small coins; at size 64 the 4% rule gives 2.56 and
  // decides.
  p.FillShape(Outline(Circle({r, r - 1}, r * 0.62f), std::max(2.0f, size * 0.04f)), Hex(0xd99a00));
  p.FillShape(Star({r, r - 1}, r * 0.42f, r * 0.2f), Hex(0xfff1a8));
  return p;
}

Picture Bill(int w, int h, Rgba face) {
  Picture p(w, h);
  // The note uses only 18% to 82% of the height, so it stays wider than tall even on a square
  // canvas: at 160 x 160 it is 152 x 102.4. That lets the wheel use the same square size for all
  // its icons.
  const glm::vec2 min{4, h * 0.18f}, max{w - 4.0f, h * 0.82f};
  p.FillShape(RoundedRect(min, max, 10), Shade(face, -0.35f));
  p.FillShape(RoundedRect(min + glm::vec2(5), max - glm::vec2(5), 7), face);
  const glm::vec2 c = (min + max) * 0.5f;
  p.FillShape(Circle(c, (max.y - min.y) * 0.28f), Shade(face, 0.45f));
  p.FillShape(Outline(Circle(c, (max.y - min.y) * 0.28f), 3), Shade(face, -0.4f));
  return p;
}

// A car from the side in one body colour; `badge` paints on top (a bomb, chevrons, a star).
Picture Car(int w, int h, Rgba body) {
  // Only the car is painted here; callers add a badge to the returned picture afterwards, so that
  // it lies on top. All positions are fractions of the canvas.
  Picture p(w, h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  p.FillShape(RoundedRect({fw * 0.05f, fh * 0.46f}, {fw * 0.95f, fh * 0.76f}, fh * 0.1f), body);
  // The cabin reaches down to 48% of the height while the body starts at 46%, so the two overlap
  // and no gap opens between them.
  p.FillShape(Polygon({{fw * 0.24f, fh * 0.48f}, {fw * 0.35f, fh * 0.24f}, {fw * 0.66f, fh * 0.24f}, {fw * 0.8f, fh * 0.48f}}),
              Shade(body, -0.18f));
  p.FillShape(Polygon({{fw * 0.31f, fh * 0.46f}, {fw * 0.38f, fh * 0.3f}, {fw * 0.5f, fh * 0.3f}, {fw * 0.5f, fh * 0.46f}}),
              Hex(0xbfe3ff));
  p.FillShape(Polygon({{fw * 0.54f, fh * 0.46f}, {fw * 0.54f, fh * 0.3f}, {fw * 0.64f, fh * 0.3f}, {fw * 0.73f, fh * 0.46f}}),
              Hex(0xbfe3ff));
  // The wheels are centred on the body's lower edge, so half of each hangs below it. On a 200
  // pixel canvas they end at y 178.
  for (float cx : {0.26f, 0.74f}) {
    p.FillShape(Circle({fw * cx, fh * 0.76f}, fh * 0.13f), Hex(0x222222));
    p.FillShape(Circle({fw * cx, fh * 0.76f}, fh * 0.06f), Hex(0xbdbdbd));
  }
  return p;
}

// Paints onto the caller's picture. The fuse and spark reach about 1.4 r to the right of c and
// 1.55 r above it, so c needs that much room: with c at (100, 60) and r 34 the top is near y 7.
void BombBadge(Picture& p, glm::vec2 c, float r) {
  p.FillShape(Circle(c, r), Hex(0x2b2b2b));
  p.FillShape(Circle(c - glm::vec2(r * 0.3f), r * 0.25f), Rgba(1, 1, 1, 0.35f));
  p.FillShape(Segment(c + glm::vec2(r * 0.6f, -r * 0.6f), c + glm::vec2(r * 1.0f, -r * 1.1f), r * 0.2f), Hex(0x8b5a2b));
  p.FillShape(Star(c + glm::vec2(r * 1.05f, -r * 1.2f), r * 0.35f, r * 0.16f, 6), Hex(0xffb300));
}

// Paints two stacked arrows pointing up, reaching from c.y - r to c.y + 0.9 r. With c.y 58 and r
// 36 that is from 22 to about 90.
void ChevronBadge(Picture& p, glm::vec2 c, float r, Rgba colour) {
  auto chevron = [&](float y) {
    // Here y is the height of the tip; the arms drop 0.6 r below it and are 0.4 r thick. The six
    // points must stay in order around the outline, which bends inward under the tip.
    return Polygon({{c.x - r, y + r * 0.6f}, {c.x, y}, {c.x + r, y + r * 0.6f}, {c.x + r, y + r * 1.0f},
                    {c.x, y + r * 0.4f}, {c.x - r, y + r * 1.0f}});
  };
  p.FillShape(chevron(c.y - r), colour);
  p.FillShape(chevron(c.y - r * 0.1f), Shade(colour, -0.2f));
}

Picture Halo(int size) {
  Picture p(size, size);
  const float r = size * 0.5f;
  // The notches between the twelve rays lie at 0.45 r, just inside the 0.5 r disc painted next, so
  // the rays seem to grow out of a round core.
  p.FillShape(Star({r, r}, r - 2, r * 0.45f, 12), Rgba(1.0f, 0.92f, 0.45f, 0.55f));
  p.FillShape(Circle({r, r}, r * 0.5f), Rgba(1.0f, 0.97f, 0.7f, 0.6f));
  return p;
}

Picture Gift(int size) {
  Picture p(size, size);
  const float s = static_cast<float>(size);
  p.FillShape(RoundedRect({s * 0.14f, s * 0.42f}, {s * 0.86f, s * 0.92f}, s * 0.05f), Hex(0xe53935));
  // The lid overlaps the top of the box and is wider than it. The ribbon comes after both because
  // it has to run across the two of them, and the knot comes last to cover where the bows meet.
  p.FillShape(RoundedRect({s * 0.08f, s * 0.3f}, {s * 0.92f, s * 0.46f}, s * 0.04f), Hex(0xc62828));
  p.FillShape(RoundedRect({s * 0.44f, s * 0.3f}, {s * 0.56f, s * 0.92f}, 2), Hex(0xffd54f));
  p.FillShape(Circle({s * 0.38f, s * 0.22f}, s * 0.1f), Hex(0xffd54f));
  p.FillShape(Circle({s * 0.62f, s * 0.22f}, s * 0.1f), Hex(0xffd54f));
  p.FillShape(Circle({s * 0.5f, s * 0.28f}, s * 0.06f), Hex(0xffb300));
  return p;
}

Picture PlayIcon(int size) {
  // With a rim width of 0 and a fully transparent rim colour, Disc gives a plain white disc
  // without a ring.
  Picture p = Disc(size, Hex(0xffffff), Hex(0xffffff, 0.0f), 0);
  const float s = static_cast<float>(size);
  p.FillShape(Polygon({{s * 0.4f, s * 0.28f}, {s * 0.74f, s * 0.5f}, {s * 0.4f, s * 0.72f}}), Hex(0x43a047));
  return p;
}

// The prize wheel: six sectors clockwise from the top, in the order the draw numbers them.
Picture Wheel(int size) {
  Picture p(size, size);
  const float r = size * 0.5f;
  const glm::vec2 c{r, r};
  p.FillShape(Circle(c, r - 2), Hex(0x8d4a12));
  p.FillShape(Circle(c, r - 18), Hex(0xffd54f));
  // Two colours alternate, which works all the way round only because the number of sectors is
  // even: sector 5 still differs from sector 0.
  const Rgba faces[6] = {Hex(0xfff3c4), Hex(0xffb74d), Hex(0xfff3c4), Hex(0xffb74d), Hex(0xfff3c4), Hex(0xffb74d)};
  const float inner = r - 26;
  for (int i = 0; i < 6; ++i) {
    // Sector i is centred on 60 * i degrees, so sector 0 spans -30 to 30 and its middle is
    // straight up.
    const float a0 = (60.0f * i - 30.0f) * kPi / 180.0f, a1 = (60.0f * i + 30.0f) * kPi / 180.0f;
    std::vector<glm::vec2> fan{c};
    // Each arc is cut into 24 steps of 2.5 degrees. At the 800 pixel size the straight pieces
    // stray from the true circle by less than a tenth of a pixel.
    for (int k = 0; k <= 24; ++k) {
      const float a = a0 + (a1 - a0) * k / 24.0f;
      fan.push_back(c + glm::vec2(std::sin(a), -std::cos(a)) * inner);  // clockwise from straight up
    }
    p.FillShape(Polygon(fan), faces[i]);
    p.FillShape(Segment(c, c + glm::vec2(std::sin(a0), -std::cos(a0)) * inner, 5), Hex(0xd9822b));
  }
  // The prizes, each in the middle of its sector.
  auto at = [&](int i, float k) {
    // Gives the point at fraction k of the sector radius along the middle of sector i. For size
    // 800, inner is 374, so at(0, 0.64) is about (400, 160.6).
    const float a = 60.0f * i * kPi / 180.0f;
    return c + glm::vec2(std::sin(a), -std::cos(a)) * (inner * k);
  };
  // At size 800 the icons are 160 pixels square. At 0.64 of the radius a sector is about 239
  // pixels across, so they fit inside it.
  const int icon = static_cast<int>(size * 0.2f);
  {
    Picture gold = Car(icon, icon, Hex(0xffc107));
    gold.FillShape(Star({icon * 0.5f, icon * 0.28f}, icon * 0.2f, icon * 0.09f), Hex(0xff6f00));
    const glm::vec2 q = at(0, 0.64f);
    // Draw is given the top-left corner, hence the shift by half an icon. The icons are not turned
    // with their sectors; they all stand upright in the picture.
    p.Draw(gold, static_cast<int>(q.x - icon / 2), static_cast<int>(q.y - icon / 2));
  }
  {
    Picture bomb(icon, icon);
    BombBadge(bomb, {icon * 0.45f, icon * 0.58f}, icon * 0.3f);
    // The number passed to at() is what ties a prize to its sector. It has to follow the draw's
    // own numbering, or the wheel would show a different prize from the one drawn.
    const glm::vec2 q = at(1, 0.64f);
    p.Draw(bomb, static_cast<int>(q.x - icon / 2), static_cast<int>(q.y - icon / 2));
  }
  {
    Picture twice(icon, icon);
    ChevronBadge(twice, {icon * 0.5f, icon * 0.5f}, icon * 0.34f, Hex(0x7e57c2));
    const glm::vec2 q = at(2, 0.64f);
    p.Draw(twice, static_cast<int>(q.x - icon / 2), static_cast<int>(q.y - icon / 2));
  }
  {
    const Picture cash = Bill(icon, icon, Hex(0x43a047));
    const glm::vec2 q = at(4, 0.64f);
    p.Draw(cash, static_cast<int>(q.x - icon / 2), static_cast<int>(q.y - icon / 2));
  }
  // Sectors 3 and 5 are the ones without a prize; the ring with a slash is painted straight onto
  // the wheel, so it needs no icon picture.
  for (int i : {3, 5}) {  // nothing: a faded ring
    const glm::vec2 q = at(i, 0.64f);
    p.FillShape(Outline(Circle(q, icon * 0.26f), icon * 0.07f), Hex(0xbf8040, 0.7f));
    p.FillShape(Segment(q + glm::vec2(-icon * 0.18f, icon * 0.18f), q + glm::vec2(icon * 0.18f, -icon * 0.18f), icon * 0.07f),
                Hex(0xbf8040, 0.7f));
  }
  // Studs on the rim.
  for (int i = 0; i < 12; ++i) {
    // The 15 degree offset puts two studs on each sector, halfway between its middle and its
    // borders. At size 800 they cover radii 384 to 396, inside the brown ring from 382 to 398.
    const float a = (30.0f * i + 15.0f) * kPi / 180.0f;
    p.FillShape(Circle(c + glm::vec2(std::sin(a), -std::cos(a)) * (r - 10), 6), Hex(0xfff8e1));
  }
  return p;
}

// The pointer: an arrow straight up from a hub in the middle of the picture (it turns about it).
Picture Pointer(int w, int h) {
  Picture p(w, h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // The hub must stay at the exact centre, so the half below it is left mostly empty. Cropping
  // that space would move the point the arrow turns about.
  const glm::vec2 hub{fw * 0.5f, fh * 0.5f};
  p.FillShape(Polygon({{fw * 0.5f, 4}, {fw * 0.82f, fh * 0.5f}, {fw * 0.18f, fh * 0.5f}}), Hex(0x8d1d1d));
  p.FillShape(Polygon({{fw * 0.5f, 14}, {fw * 0.74f, fh * 0.5f}, {fw * 0.26f, fh * 0.5f}}), Hex(0xe53935));
  // The hub is painted after the arrow to hide its flat base: at width 160 the hub's radius is
  // 67.2 and the base reaches only 51.2 to each side.
  p.FillShape(Circle(hub, fw * 0.42f), Hex(0x8d1d1d));
  p.FillShape(Circle(hub, fw * 0.34f), Hex(0xffca28));
  p.FillShape(Star(hub, fw * 0.22f, fw * 0.1f), Hex(0xfff8e1));
  return p;
}

// One payment channel: the kind of account in the country's colours (a wallet on a phone, a bank,
// a card, a mail envelope).
Picture Channel(int w, int h, int kind, Rgba tint) {
  Picture p = RoundedFrame(w, h, 22, Hex(0xffffff), tint, 6);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const glm::vec2 c{fw * 0.5f, fh * 0.5f};
  // The numbers here must agree with ChannelKind. The remainder keeps larger kinds within the four
  // drawings, and 3 lands in the default case.
  switch (kind % 4) {
    case 0:  // phone wallet
      // The phone's width is taken from the height, so it keeps its upright shape when the tile
      // gets wider: 64 x 108.8 on a 240 x 160 tile.
      p.FillShape(RoundedRect({c.x - fh * 0.2f, fh * 0.16f}, {c.x + fh * 0.2f, fh * 0.84f}, 10), tint);
      p.FillShape(RoundedRect({c.x - fh * 0.15f, fh * 0.24f}, {c.x + fh * 0.15f, fh * 0.7f}, 4), Hex(0xe3f2fd));
      p.FillShape(Circle({c.x, fh * 0.77f}, fh * 0.035f), Hex(0xffffff));
      p.FillShape(Circle({c.x, fh * 0.47f}, fh * 0.1f), Hex(0xffc83d));
      break;
    case 1:  // bank
      p.FillShape(Polygon({{c.x, fh * 0.14f}, {c.x + fw * 0.3f, fh * 0.34f}, {c.x - fw * 0.3f, fh * 0.34f}}), tint);
      for (int i = 0; i < 4; ++i) {
        const float x = c.x - fw * 0.22f + i * fw * 0.146f;
        p.FillShape(RoundedRect({x - 7, fh * 0.38f}, {x + 7, fh * 0.72f}, 3), tint);
      }
      p.FillShape(RoundedRect({c.x - fw * 0.3f, fh * 0.74f}, {c.x + fw * 0.3f, fh * 0.84f}, 3), tint);
      break;
    case 2:  // card
      p.FillShape(RoundedRect({c.x - fw * 0.3f, fh * 0.24f}, {c.x + fw * 0.3f, fh * 0.76f}, 12), tint);
      // The stripe has square ends, so it must start below the card's rounded corners. At height
      // 160 the corners end at y 50.4 and the stripe starts at 54.4.
      p.FillShape(RoundedRect({c.x - fw * 0.3f, fh * 0.34f}, {c.x + fw * 0.3f, fh * 0.44f}, 0), Hex(0x263238));
      p.FillShape(RoundedRect({c.x - fw * 0.22f, fh * 0.54f}, {c.x - fw * 0.06f, fh * 0.66f}, 4), Hex(0xffd54f));
      break;
    default:  // mail
      p.FillShape(RoundedRect({c.x - fw * 0.3f, fh * 0.26f}, {c.x + fw * 0.3f, fh * 0.74f}, 8), tint);
      // The two strokes start near the upper corners and meet at the middle, which makes the flap
      // of the envelope.
      p.FillShape(Segment({c.x - fw * 0.27f, fh * 0.3f}, {c.x, fh * 0.52f}, 6), Hex(0xffffff));
      p.FillShape(Segment({c.x + fw * 0.27f, fh * 0.3f}, {c.x, fh * 0.52f}, 6), Hex(0xffffff));
      break;
  }
  return p;
}

Picture Padlock(int size) {
  Picture p(size, size);
  const float s = static_cast<float>(size);
  // The shackle is a closed ring whose lower part is hidden by the body painted next; swapping the
  // two would show the ring across the lock.
  p.FillShape(Outline(RoundedRect({s * 0.3f, s * 0.12f}, {s * 0.7f, s * 0.6f}, s * 0.2f), s * 0.07f), Hex(0x5d4037));
  p.FillShape(RoundedRect({s * 0.18f, s * 0.42f}, {s * 0.82f, s * 0.9f}, s * 0.08f), Hex(0xffb300));
  p.FillShape(Circle({s * 0.5f, s * 0.62f}, s * 0.07f), Hex(0x5d4037));
  p.FillShape(RoundedRect({s * 0.47f, s * 0.64f}, {s * 0.53f, s * 0.78f}, 2), Hex(0x5d4037));
  return p;
}

Picture Check(int size) {
  Picture p = Disc(size, Hex(0x43a047), Hex(0xffffff), 6);
  const float s = static_cast<float>(size);
  // Both strokes share the point (0.44, 0.68), so the tick has no gap at its corner.
  p.FillShape(Segment({s * 0.28f, s * 0.52f}, {s * 0.44f, s * 0.68f}, s * 0.1f), Hex(0xffffff));
  p.FillShape(Segment({s * 0.44f, s * 0.68f}, {s * 0.74f, s * 0.34f}, s * 0.1f), Hex(0xffffff));
  return p;
}

// The channel codes the account entry asks for, with how many channels each country has.
// `email`: which channels take an e-mail address (they show an envelope): 0 none, 1 the first, 2 all.
struct CountryChannels {
  // Becomes part of the sprite name, so changing it renames the country's pictures.
  const char* code;
  // Channels are numbered from 1 up to this count in the sprite names. Keep it at 3 or less: with
  // `email` 0 a fourth channel would come out as an envelope.
  int count;
  uint32_t tint;
  int email;
};
constexpr CountryChannels kChannelCountries[] = {
    {"bd", 1, 0x00897b, 0}, {"np", 1, 0xc62828, 0}, {"pk", 2, 0x2e7d32, 0}, {"ae", 2, 0x6d4c41, 0},
    {"pe", 1, 0xd32f2f, 0}, {"jp", 2, 0xad1457, 0}, {"in", 1, 0xef6c00, 0}, {"sa", 1, 0x1b5e20, 0},
    {"br", 2, 0x00a152, 2}, {"de", 1, 0x37474f, 2}, {"ph", 2, 0x1565c0, 1}, {"id", 2, 0xb71c1c, 1},
    {"gb", 2, 0x283593, 1}, {"ru", 2, 0x0d47a1, 1}, {"mx", 1, 0x00695c, 1}, {"us", 3, 0x1e88e5, 1},
    {"cn", 3, 0xe53935, 1}, {"kr", 3, 0x3949ab, 1}, {"ar", 3, 0x0288d1, 1},
    // Any other country: its three channels (e-mail, then phone wallet and bank) in a plain colour.
    {"any", 3, 0x546e7a, 1},
};

// The picture kind of channel i: an envelope for an e-mail channel, else a phone wallet, a bank or a card.
int ChannelKind(const CountryChannels& c, int i) {
  // Must match the envelope drawing in Channel, which is its default case.
  constexpr int kMail = 3;
  if (c.email == 2) return i == 0 ? kMail : 2;
  // The envelope takes the first place and moves the other kinds back by one: the three channels
  // of "us" become envelope, phone wallet and bank.
  if (c.email == 1) return i == 0 ? kMail : i - 1;
  return i;
}

}  // namespace

// Writes the sprites under the paths that the reward templates refer to. Where a constant from
// RewardParts.h exists it is used here too, so both sides change together; paths spelled out below
// have to be kept in step by hand.
QUARO_CONTENT_STEP(RewardPictures) {
  using namespace rewardui;
  out.Sprite(kCard, PanelBackground(300, 400, Hex(0xfff6e0), Hex(0xff8f1f), 44, 140), glm::vec4(56, 56, 56, 150));
  // The border of 30 is wider than the margin plus the corner radius, 1 + 26, so the round corners
  // stay outside the part that stretches. A larger radius needs a larger border.
  out.Sprite(kInset, RoundedFrame(120, 120, 26, Hex(0xfde7c4), Hex(0xe9c08a), 4), glm::vec4(30, 30, 30, 30));
  const std::pair<const char*, uint32_t> buttons[] = {
      {kBtnGreen, 0x2e7d32}, {kBtnOrange, 0xb45309}, {kBtnBlue, 0x1565c0}, {kBtnGrey, 0x616161}};
  for (const auto& [path, face] : buttons) {
    // A fresh style for each button leaves everything but the face and outline colours at its
    // default, so the four buttons differ in face colour alone.
    ButtonStyle style;
    style.face = Hex(face);
    style.outlineColor = Hex(0x3b1f00, 0.55f);
    out.Sprite(path, RoundedButton(192, 120, style), SliceBorder(28, 10));
  }
  out.Sprite(kClose, Cross(120));
  // The upper and lower borders take 44 of the 48 pixels, leaving a strip of 4 to stretch. The
  // fill below has the same size and borders, so the two stretch alike.
  out.Sprite(kBarBg, RoundedFrame(120, 48, 22, Hex(0x6d4c41), Hex(0x3e2723), 4), glm::vec4(24, 22, 24, 22));
  out.Sprite(kBarFill, RoundedFrame(120, 48, 20, Hex(0x9ccc65), Hex(0x558b2f), 4), glm::vec4(24, 22, 24, 22));
  out.Sprite(kGlow, Halo(400));
  out.Sprite(kCash, Bill(200, 160, Hex(0x43a047)));
  // Only the small coin is written here; kCoin is a picture shared with other screens and this
  // step does not produce it.
  out.Sprite(kSmallCoin, CoinFace(64));
  out.Sprite(kField, RoundedFrame(120, 100, 20, Hex(0xffffff), Hex(0xc9a36b), 4), glm::vec4(26, 26, 26, 26));
  out.Sprite(kTierOff, RoundedFrame(120, 120, 24, Hex(0xfff8ec), Hex(0xd7b58a), 5), glm::vec4(30, 30, 30, 30));
  // The same size and border as kTierOff, so swapping the two does not move anything; the wider
  // edge grows inward.
  out.Sprite(kTierOn, RoundedFrame(120, 120, 24, Hex(0xffe0a3), Hex(0xff6f00), 8), glm::vec4(30, 30, 30, 30));
  // Both channel frames are hollow, so a channel picture beneath them stays visible, unlike the
  // tier frames with their filled faces.
  out.Sprite(kChannelOff, Frame(120, 120, 24, Hex(0xd7b58a), 5), glm::vec4(30, 30, 30, 30));
  out.Sprite(kChannelOn, Frame(120, 120, 24, Hex(0xff6f00), 10), glm::vec4(30, 30, 30, 30));
  out.Sprite(kGift, Gift(320));
  out.Sprite(kVideo, PlayIcon(72));
  out.Sprite(kWheel, Wheel(800));
  out.Sprite(kPointer, Pointer(160, 480));

  // Prize items, named after the item kinds.
  {
    Picture bomb = Car(200, 200, Hex(0x546e7a));
    // The badge has to come after the car, whose roof it partly covers.
    BombBadge(bomb, {100, 60}, 34);
    out.Sprite("Atlas/Items/BombCar", bomb);
    Picture twice = Car(200, 200, Hex(0x9575cd));
    ChevronBadge(twice, {100, 58}, 36, Hex(0xffffff));
    out.Sprite("Atlas/Items/DoubleCar", twice);
    Picture gold = Car(200, 200, Hex(0xffc107));
    gold.FillShape(Star({100, 52}, 40, 18), Hex(0xff6f00));
    out.Sprite("Atlas/Items/Car2048", gold);
  }

  // Writes one picture per channel, numbered from 1: "us" with three channels gives pay_us1,
  // pay_us2 and pay_us3.
  for (const auto& country : kChannelCountries)
    for (int i = 0; i < country.count; ++i)
      out.Sprite(std::string("Atlas/PaysChannel/pay_") + country.code + std::to_string(i + 1),
                 Channel(240, 160, ChannelKind(country, i), Hex(country.tint)));
  {
    Picture other = RoundedFrame(240, 160, 22, Hex(0xffffff), Hex(0x757575), 6);
    // The dots sit at x 80, 120 and 160, which centres the row on the 240 pixel wide tile.
    for (int i = 0; i < 3; ++i) other.FillShape(Circle({80.0f + i * 40.0f, 80}, 14), Hex(0x757575));
    out.Sprite("Atlas/PaysChannel/pay_other", other);
  }

  // Skin cells: locked, for sale, owned and selected, for cars (blue) and scenes (green).
  out.Sprite("Atlas/SkinPanel/bg_skin_lock", RoundedFrame(120, 140, 26, Hex(0xcfd8dc), Hex(0x78909c), 6),
             glm::vec4(32, 32, 32, 32));
  // The type becomes part of the path, giving names such as bg_car_cost and bg_scene_normal.
  // Locked cells have a single background for both types.
  const std::pair<const char*, uint32_t> kinds[] = {{"car", 0x42a5f5}, {"scene", 0x66bb6a}};
  for (const auto& [type, tone] : kinds) {
    const std::string base = std::string("Atlas/SkinPanel/bg_") + type;
    out.Sprite(base + "_cost", RoundedFrame(120, 140, 26, Shade(Hex(tone), 0.75f), Hex(0xffa726), 6), glm::vec4(32, 32, 32, 32));
    out.Sprite(base + "_normal", RoundedFrame(120, 140, 26, Shade(Hex(tone), 0.8f), Hex(tone), 6), glm::vec4(32, 32, 32, 32));
    // The edge is twice as wide as in the other states and green for both types, so a selected
    // cell stands out whatever its tone.
    out.Sprite(base + "_selected", RoundedFrame(120, 140, 26, Shade(Hex(tone), 0.55f), Hex(0x2e7d32), 12),
               glm::vec4(32, 32, 32, 32));
  }
  out.Sprite(kLock, Padlock(96));
  // What a cell shows while its skin has no picture of its own.
  out.Sprite("Atlas/SkinPanel/icon", Car(200, 200, Hex(0x90a4ae)));
  // This is the separate tick mark at its own path, not one of the cell backgrounds ending in
  // "_selected".
  out.Sprite(kCheck, Check(84));
  // The upper and lower borders are 30 instead of 32 because two of 32 would use up the whole
  // height of 64 and leave no middle to stretch.
  out.Sprite(kPriceTag, RoundedFrame(120, 64, 30, Hex(0x3b1f00, 0.85f), Hex(0xffc83d), 4), glm::vec4(32, 30, 32, 30));
}
