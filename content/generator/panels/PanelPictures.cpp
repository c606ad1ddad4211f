// The pictures of the panels and the HUD: card and button faces, pills, bars, icons, switches,
// stars, the cash and coin icons of every country the game knows, skin icons and the logo.
#include <cmath>
#include <string>
#include <vector>

#include "content/generator/Output.h"
#include "content/generator/Picture.h"
#include "content/generator/Shapes.h"
#include "content/generator/Sprites.h"
#include "content/generator/Template.h"
#include "content/generator/panels/PanelParts.h"

using namespace content;

namespace {

constexpr float kPi = 3.14159265f;

// Paints the rim first and a disc 6 px smaller over it, so the rim shows as a ring. The size must
// stay above 16, or the fill has no radius left. At 48 the radii are 22 and 16.
Picture Disc(int size, Rgba fill, Rgba rim) {
  Picture p(size, size);
  const float r = size * 0.5f;
  p.FillShape(Circle({r, r}, r - 2), rim);
  p.FillShape(Circle({r, r}, r - 8), fill);
  return p;
}

Picture Coin(int size) {
  Picture p(size, size);
  const float r = size * 0.5f;
  // The darker disc lies lower than the face and shows as the coin's thick edge. At 128 it ends at
  // y = 128 and the face at 120, which leaves 8 px of edge at the bottom.
  p.FillShape(Circle({r, r + 4}, r - 4), Hex(0xb8860b));
  p.FillShape(Circle({r, r - 2}, r - 6), Hex(0xffc83d));
  p.FillShape(Outline(Circle({r, r - 2}, r * 0.62f), 5), Hex(0xd99a00));
  p.FillShape(Star({r, r - 2}, r * 0.42f, r * 0.2f), Hex(0xfff1a8));
  return p;
}

// A bank note in the colours of one currency.
Picture Note(int w, int h, Rgba face, bool pile) {
  Picture p(w, h);
  const int notes = pile ? 3 : 1;
  // Counts down so that the back note is painted first and the front one, i = 0, covers it. Each
  // step back moves a note 10 px right and 12 px up, since y grows downwards in these pictures.
  for (int i = notes - 1; i >= 0; --i) {
    const float dx = i * 10.0f, dy = -i * 12.0f;
    // The right margin of 26 leaves room for the pile: the back note shifts by 20 and ends at w -
    // 6, which mirrors the left margin of 6. The pile also drops by 20 px to make up for most of
    // its 24 px climb.
    const glm::vec2 min{6 + dx, h * 0.2f + dy + (pile ? 20 : 0)}, max{w - 26 + dx, h * 0.8f + dy + (pile ? 20 : 0)};
    p.FillShape(RoundedRect(min, max, 10), Shade(face, -0.35f - 0.1f * i));
    p.FillShape(RoundedRect(min + glm::vec2(4), max - glm::vec2(4), 8), Shade(face, -0.05f * i));
    const glm::vec2 c = (min + max) * 0.5f;
    // The medallion follows the note's height: at h = 128 the note is 76.8 high and the
    // medallion's radius is about 23.
    p.FillShape(Circle(c, (max.y - min.y) * 0.3f), Shade(face, 0.45f));
    p.FillShape(Outline(Circle(c, (max.y - min.y) * 0.3f), 3), Shade(face, -0.4f));
  }
  return p;
}

Picture Bomb(int size) {
  Picture p(size, size);
  const float s = static_cast<float>(size);
  // Positions are fractions of the size, so the bomb scales as a whole; only the cap's corner and
  // the fuse's width are in pixels. The body comes first because the cap overlaps it, and the fuse
  // starts inside the cap and ends beside the spark.
  p.FillShape(Circle({s * 0.45f, s * 0.58f}, s * 0.34f), Hex(0x2b2b2b));
  p.FillShape(Circle({s * 0.36f, s * 0.48f}, s * 0.08f), Rgba(1, 1, 1, 0.35f));
  p.FillShape(RoundedRect({s * 0.58f, s * 0.18f}, {s * 0.74f, s * 0.34f}, 4), Hex(0x555555));
  p.FillShape(Segment({s * 0.68f, s * 0.2f}, {s * 0.8f, s * 0.08f}, 6), Hex(0x8b5a2b));
  p.FillShape(Star({s * 0.84f, s * 0.07f}, s * 0.09f, s * 0.04f, 6), Hex(0xffb300));
  return p;
}

// Two stacked chevrons: the car that doubles the number it hits.
Picture Double(int size) {
  Picture p(size, size);
  const float s = static_cast<float>(size);
  // `y` is the tip of the chevron, which points up and takes 0.36 of the size below it. The arms
  // are 0.14 thick, measured downwards.
  auto chevron = [&](float y) {
    return Polygon({{s * 0.18f, y + s * 0.22f}, {s * 0.5f, y}, {s * 0.82f, y + s * 0.22f}, {s * 0.82f, y + s * 0.36f},
                    {s * 0.5f, y + s * 0.14f}, {s * 0.18f, y + s * 0.36f}});
  };
  // The tips are 0.3 apart and the arms 0.14 thick, so a clear gap of 0.16 stays between the two
  // chevrons. At 160 that is about 26 px.
  p.FillShape(chevron(s * 0.16f), Hex(0x7e57c2));
  p.FillShape(chevron(s * 0.46f), Hex(0x5e35b1));
  return p;
}

Picture Gear(int size) {
  Picture p(size, size);
  const float r = size * 0.5f;
  // The disc, the teeth and the hole are joined into one shape and filled once, so the hole stays
  // transparent and no seams show between the teeth and the disc.
  Shape teeth = Circle({r, r}, r * 0.62f);
  for (int i = 0; i < 8; ++i) {
    const float a = i * kPi / 4;
    const glm::vec2 d{std::cos(a), std::sin(a)};
    // Eight teeth stand 45 degrees apart. Each starts at half the radius, inside the 0.62 disc, so
    // it joins the disc without a gap.
    teeth = Union(teeth, Segment(glm::vec2(r) + d * (r * 0.5f), glm::vec2(r) + d * (r * 0.84f), r * 0.26f));
  }
  p.FillShape(Subtract(teeth, Circle({r, r}, r * 0.26f)), Hex(0x455a64));
  return p;
}

Picture Person(int size) {
  Picture p(size, size);
  const float s = static_cast<float>(size);
  p.FillShape(Circle({s * 0.5f, s * 0.34f}, s * 0.18f), Hex(0x1565c0));
  // The corner radius of 0.18 is half the shoulders' height of 0.36, which makes the ends fully
  // round.
  p.FillShape(RoundedRect({s * 0.2f, s * 0.56f}, {s * 0.8f, s * 0.92f}, s * 0.18f), Hex(0x1565c0));
  return p;
}

// A car seen from the side, in one body colour.
Picture CarSide(int w, int h, Rgba body) {
  Picture p(w, h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Parts go from back to front: body, cabin, windows, wheels. The cabin reaches down to 0.44, a
  // little into the body that starts at 0.42, so no line of background shows between them.
  p.FillShape(RoundedRect({fw * 0.06f, fh * 0.42f}, {fw * 0.94f, fh * 0.74f}, fh * 0.1f), body);
  p.FillShape(Polygon({{fw * 0.26f, fh * 0.44f}, {fw * 0.36f, fh * 0.2f}, {fw * 0.66f, fh * 0.2f}, {fw * 0.78f, fh * 0.44f}}),
              Shade(body, -0.15f));
  p.FillShape(Polygon({{fw * 0.32f, fh * 0.42f}, {fw * 0.39f, fh * 0.26f}, {fw * 0.5f, fh * 0.26f}, {fw * 0.5f, fh * 0.42f}}),
              Hex(0xbfe3ff));
  // The windows stop at 0.5 and start again at 0.54; the cabin colour left between them is the
  // door pillar.
  p.FillShape(Polygon({{fw * 0.54f, fh * 0.42f}, {fw * 0.54f, fh * 0.26f}, {fw * 0.64f, fh * 0.26f}, {fw * 0.72f, fh * 0.42f}}),
              Hex(0xbfe3ff));
  for (float cx : {0.27f, 0.73f}) {
    // Wheels sit on the body's lower edge, half of each hanging below it. Their radius comes from
    // the height alone, so they stay round when the picture is wider than it is high.
    p.FillShape(Circle({fw * cx, fh * 0.74f}, fh * 0.13f), Hex(0x222222));
    p.FillShape(Circle({fw * cx, fh * 0.74f}, fh * 0.06f), Hex(0xbdbdbd));
  }
  return p;
}

// A street scene: sky, a road with a dashed line, a building.
Picture SceneIcon(int size, Rgba sky, Rgba ground) {
  Picture p(size, size);
  const float s = static_cast<float>(size);
  // The sky fills the whole tile and the ground covers it from 0.62 down. The road and the
  // building come after both, or the ground would hide the road.
  p.FillShape(RoundedRect({4, 4}, {s - 4, s - 4}, 20), sky);
  p.FillShape(RoundedRect({4, s * 0.62f}, {s - 4, s - 4}, 20), ground);
  // The road is 0.2 of the size wide at the horizon and 0.6 at the bottom, which gives the
  // perspective.
  p.FillShape(Polygon({{s * 0.4f, s * 0.62f}, {s * 0.6f, s * 0.62f}, {s * 0.8f, s - 4}, {s * 0.2f, s - 4}}), Hex(0x4f4f4f));
  p.FillShape(RoundedRect({s * 0.6f, s * 0.24f}, {s * 0.86f, s * 0.62f}, 4), Hex(0x8d6e63));
  // The gaps between the dashes grow towards the viewer, from 0.05 to 0.07 of the size.
  for (float y : {0.66f, 0.76f, 0.88f}) p.FillShape(RoundedRect({s * 0.485f, s * y}, {s * 0.515f, s * (y + 0.05f)}, 2), Hex(0xffffff));
  return p;
}

Picture Wheel(int size) {
  Picture p(size, size);
  const float r = size * 0.5f;
  const Rgba colours[] = {Hex(0xef5350), Hex(0xffca28), Hex(0x66bb6a), Hex(0x42a5f5), Hex(0xab47bc), Hex(0xffa726)};
  // The brown disc reaches 8 px beyond the sectors and stays visible as the wheel's rim.
  p.FillShape(Circle({r, r}, r - 2), Hex(0x6d4c41));
  for (int i = 0; i < 6; ++i) {
    // Sector i covers i * 60 to (i + 1) * 60 degrees. Sector 0 starts at the right, and as y grows
    // downwards the sectors follow clockwise: sector 1 lies at the bottom, from 60 to 120 degrees.
    const float a0 = i * kPi / 3, a1 = (i + 1) * kPi / 3;
    const glm::vec2 c{r, r};
    std::vector<glm::vec2> pts{c};
    // The arc is drawn as eight straight steps of 7.5 degrees, with nine points after the centre.
    // At size 128 the chords stay within about 0.12 px of the true circle.
    for (int k = 0; k <= 8; ++k) {
      const float a = a0 + (a1 - a0) * k / 8.0f;
      pts.push_back(c + glm::vec2(std::cos(a), std::sin(a)) * (r - 10));
    }
    p.FillShape(Polygon(pts), colours[i]);
  }
  // Painted last, the hub covers the point where the six sectors meet.
  p.FillShape(Circle({r, r}, r * 0.16f), Hex(0xfff8e1));
  return p;
}

Picture Gift(int size) {
  Picture p(size, size);
  const float s = static_cast<float>(size);
  // The box comes first and the lid overlaps its top edge between 0.4 and 0.44. The ribbon runs
  // over both, and the two bow loops reach just below the lid's upper edge, so they look tied on.
  p.FillShape(RoundedRect({s * 0.12f, s * 0.4f}, {s * 0.88f, s * 0.92f}, 10), Hex(0xe53935));
  p.FillShape(RoundedRect({s * 0.06f, s * 0.28f}, {s * 0.94f, s * 0.44f}, 8), Hex(0xc62828));
  p.FillShape(RoundedRect({s * 0.44f, s * 0.28f}, {s * 0.56f, s * 0.92f}, 2), Hex(0xffd54f));
  p.FillShape(Circle({s * 0.38f, s * 0.2f}, s * 0.1f), Hex(0xffd54f));
  p.FillShape(Circle({s * 0.62f, s * 0.2f}, s * 0.1f), Hex(0xffd54f));
  return p;
}

Picture Trophy(int size) {
  Picture p(size, size);
  const float s = static_cast<float>(size);
  p.FillShape(Polygon({{s * 0.22f, s * 0.12f}, {s * 0.78f, s * 0.12f}, {s * 0.7f, s * 0.5f}, {s * 0.3f, s * 0.5f}}), Hex(0xffc107));
  // The stem starts at 0.48, inside the cup that ends at 0.5, and so joins it without a gap. It
  // ends at 0.74, where the base begins.
  p.FillShape(RoundedRect({s * 0.44f, s * 0.48f}, {s * 0.56f, s * 0.74f}, 2), Hex(0xffa000));
  p.FillShape(RoundedRect({s * 0.28f, s * 0.74f}, {s * 0.72f, s * 0.88f}, 6), Hex(0x8d6e63));
  return p;
}

Picture Flag(int size) {
  Picture p(size, size);
  const float s = static_cast<float>(size);
  p.FillShape(RoundedRect({s * 0.2f, s * 0.1f}, {s * 0.27f, s * 0.92f}, 3), Hex(0xeeeeee));
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 4; ++col) {
      // The cloth starts at the pole's right edge, 0.27. Four columns of 0.14 take it to 0.83 and
      // three rows of 0.12 take it down to 0.48.
      const glm::vec2 min{s * (0.27f + col * 0.14f), s * (0.12f + row * 0.12f)};
      // A corner radius of 0 lets neighbouring squares meet without notches. The parity of row
      // plus column alternates the colours, with white at the top left.
      p.FillShape(RoundedRect(min, min + glm::vec2(s * 0.14f, s * 0.12f), 0),
                  (row + col) % 2 ? Hex(0x212121) : Hex(0xffffff));
    }
  return p;
}

// The same drawing as the car entry icon, in blue instead of red, so the two can be told apart on
// the HUD.
Picture CarCountIcon(int size) { return CarSide(size, size, Hex(0x42a5f5)); }

Picture Cross(int size, Rgba disc) {
  Picture p(size, size);
  const float r = size * 0.5f;
  p.FillShape(Circle({r, r}, r - 2), Shade(disc, -0.35f));
  // The face sits 3 px above the darker disc, so more of the dark edge shows below. At 120 that is
  // 9 px at the bottom and 3 at the top. The cross below uses the same r - 3 as its centre to stay
  // in the middle of the face.
  p.FillShape(Circle({r, r - 3}, r - 8), disc);
  const float k = r * 0.38f;
  p.FillShape(Union(Segment({r - k, r - 3 - k}, {r + k, r - 3 + k}, r * 0.2f), Segment({r - k, r - 3 + k}, {r + k, r - 3 - k}, r * 0.2f)),
              Hex(0xffffff));
  return p;
}

Picture Plus(int size) {
  Picture p(size, size);
  const float r = size * 0.5f;
  p.FillShape(Circle({r, r}, r - 2), Hex(0x1b5e20));
  p.FillShape(Circle({r, r - 2}, r - 6), Hex(0x43a047));
  const float k = r * 0.5f;
  // Both strokes are centred on the raised face, at r - 2, and joined so that they are filled as
  // one shape.
  p.FillShape(Union(Segment({r - k, r - 2}, {r + k, r - 2}, r * 0.24f), Segment({r, r - 2 - k}, {r, r - 2 + k}, r * 0.24f)), Hex(0xffffff));
  return p;
}

Picture SwitchPic(int w, int h, bool on) {
  Picture p(w, h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const Rgba track = on ? Hex(0x2e7d32) : Hex(0x757575);
  p.FillShape(RoundedRect({2, 2}, {fw - 2, fh - 2}, fh * 0.5f - 2), Shade(track, -0.3f));
  p.FillShape(RoundedRect({5, 5}, {fw - 5, fh - 5}, fh * 0.5f - 5), track);
  // The knob's centre lies half the height from the end it rests at: x = 160 when on and 60 when
  // off in a 220 x 120 picture. Its radius of 51 leaves a 4 px ring of the track's 55.
  const float cx = on ? fw - fh * 0.5f : fh * 0.5f;
  p.FillShape(Circle({cx, fh * 0.5f}, fh * 0.5f - 9), Hex(0xffffff));
  return p;
}

Picture StarPic(int size, bool lit) {
  Picture p(size, size);
  const float r = size * 0.5f;
  // Only the colours depend on `lit`. Both states share their geometry, so a lit star covers an
  // unlit one exactly.
  p.FillShape(Star({r, r + 4}, r - 4, r * 0.45f), lit ? Hex(0xe6a100) : Hex(0x9e9e9e));
  p.FillShape(Star({r, r + 1}, r - 10, r * 0.4f), lit ? Hex(0xffd740) : Hex(0xe0e0e0));
  return p;
}

Picture Logo(int size) {
  Picture p(size, size);
  const float s = static_cast<float>(size);
  p.FillShape(RoundedRect({8, 8}, {s - 8, s - 8}, s * 0.22f), Hex(0xff9a2e));
  p.FillShape(RoundedRect({20, 20}, {s - 20, s - 20}, s * 0.18f), Hex(0xffc46b));
  // The car picture is 60 px smaller than the logo; the offset of 30 centres it across, and 40
  // puts it 10 px below the middle.
  p.Draw(CarSide(size - 60, size - 60, Hex(0xd32f2f)), 30, 40);
  return p;
}

Picture Bar(int w, int h, Rgba fill, Rgba rim) {
  Picture p(w, h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // The corner radius follows the inset, so both layers have half-round ends: 23 and 19 at a
  // height of 48. The height must stay above 10 or nothing is left for the fill.
  p.FillShape(RoundedRect({1, 1}, {fw - 1, fh - 1}, fh * 0.5f - 1), rim);
  p.FillShape(RoundedRect({5, 5}, {fw - 5, fh - 5}, fh * 0.5f - 5), fill);
  return p;
}

Picture Pill(int w, int h) {
  Picture p(w, h);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  // Plain white, because the Image colour multiplies the sprite: the template that uses the pill
  // picks its tint and transparency.
  p.FillShape(RoundedRect({1, 1}, {fw - 1, fh - 1}, fh * 0.5f - 1), Rgba(1, 1, 1, 1));
  return p;
}

}  // namespace

QUARO_CONTENT_STEP(PanelPictures) {
  using namespace panels;
  // The picture has a title band of 120, and the last component of the border, the top, grows by
  // the same 120. The band then keeps its height when the card is stretched; change both numbers
  // together.
  out.Sprite(kPanelBg, PanelBackground(256, 320, Hex(0xfff6e0), Hex(0xff9a2e), 40, 120),
             SliceBorder(50) + glm::vec4(0, 0, 0, 120));
  out.Sprite(kCardBg, PanelBackground(256, 256, Hex(0xfff6e0), Hex(0xff9a2e), 40, 0), SliceBorder(50));
  // The round ends have a radius of 49 and fit in the 50 px side borders. A strip of 20 x 4 px
  // stays in the middle to stretch.
  out.Sprite(kPill9, Pill(120, 100), glm::vec4(50, 48, 50, 48));
  const std::pair<const char*, uint32_t> buttons[] = {
      {kBtnGreen, 0x2e7d32}, {kBtnBlue, 0x1565c0}, {kBtnRed, 0xc62828}, {kBtnBrown, 0xbf360c}};
  // Btn writes white captions on these faces, so a new colour has to be dark enough for the
  // contrast promised in PanelParts.h.
  for (const auto& [path, face] : buttons) {
    ButtonStyle style;
    style.face = Hex(face);
    style.gloss = false;
    out.Sprite(path, RoundedButton(192, 120, style), SliceBorder(28, 10));
  }
  out.Sprite(kRound, Disc(160, Hex(0xfffdf5), Hex(0xc9a36b)));
  // The track and the fill share size and borders, so the fill lines up with the track's round
  // ends when both are stretched to the same height.
  out.Sprite(kBarBg, Bar(120, 48, Hex(0x5d4037), Hex(0x3e2723)), glm::vec4(24, 22, 24, 22));
  out.Sprite(kBarFill, Bar(120, 48, Hex(0x7cb342), Hex(0x33691e)), glm::vec4(24, 22, 24, 22));
  out.Sprite(kRedDot, Disc(48, Hex(0xc62828), Hex(0xffffff)));

  // The templates name these paths as plain strings, for example "Atlas/Icons/plus" in the HUD.
  // Renaming one here means changing it there too.
  out.Sprite("Atlas/Icons/coin", Coin(128));
  out.Sprite("Atlas/Icons/cash", Note(160, 128, Hex(0x43a047), false));
  out.Sprite("Atlas/Icons/bomb", Bomb(160));
  out.Sprite("Atlas/Icons/double", Double(160));
  out.Sprite("Atlas/Icons/settings", Gear(128));
  out.Sprite("Atlas/Icons/info", Person(128));
  out.Sprite("Atlas/Icons/car", CarSide(128, 128, Hex(0xe53935)));
  out.Sprite("Atlas/Icons/scene", SceneIcon(128, Hex(0x81d4fa), Hex(0x9ccc65)));
  out.Sprite("Atlas/Icons/luckydraw", Wheel(128));
  out.Sprite("Atlas/Icons/luckybox", Gift(160));
  out.Sprite("Atlas/Icons/trophy", Trophy(128));
  out.Sprite("Atlas/Icons/target", Flag(128));
  out.Sprite("Atlas/Icons/cars", CarCountIcon(128));
  out.Sprite("Atlas/Icons/close", Cross(120, Hex(0xe53935)));
  out.Sprite("Atlas/Icons/plus", Plus(96));

  out.Sprite("Atlas/SettingPanel/open", SwitchPic(220, 120, true));
  out.Sprite("Atlas/SettingPanel/close", SwitchPic(220, 120, false));
  out.Sprite("Atlas/AppraisePanel/star", StarPic(140, true));
  out.Sprite("Atlas/AppraisePanel/starBg", StarPic(140, false));
  {
    // The two faces differ only in colour; with one size and one border, swapping them does not
    // move the button's outline.
    ButtonStyle on;
    on.face = Hex(0x2e7d32);
    on.gloss = false;
    ButtonStyle off;
    off.face = Hex(0x616161);
    off.gloss = false;
    out.Sprite("Atlas/AppraisePanel/btn", RoundedButton(192, 120, on), SliceBorder(28, 10));
    out.Sprite("Atlas/AppraisePanel/btn_hui", RoundedButton(192, 120, off), SliceBorder(28, 10));
  }
  // Both platforms get the same logo, each under its own path.
  for (const char* platform : {"android", "ios"}) out.Sprite(std::string("Atlas/Loading/logo_") + platform, Logo(360));

  const uint32_t carColours[] = {0xe53935, 0xfdd835, 0x1e88e5, 0x43a047, 0xd84315, 0x8e24aa, 0x6d4c41, 0xffb300};
  // File numbers start at 1 while the array starts at 0: the first colour goes to car_1 and the
  // eighth to car_8. The loop's 8 must match the array's length.
  for (int i = 0; i < 8; ++i) out.Sprite("Atlas/Cars/car_" + std::to_string(i + 1), CarSide(200, 200, Hex(carColours[i])));
  // Each pair holds the sky colour, then the ground colour, in the order SceneIcon takes them.
  const std::pair<uint32_t, uint32_t> scenes[] = {
      {0x81d4fa, 0x9ccc65}, {0xffe0b2, 0xe0c080}, {0xe3f2fd, 0xffffff}, {0x283593, 0x37474f}};
  for (int i = 0; i < 4; ++i)
    out.Sprite("Atlas/Scenes/scene_" + std::to_string(i + 1), SceneIcon(200, Hex(scenes[i].first), Hex(scenes[i].second)));

}
