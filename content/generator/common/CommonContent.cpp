// Pictures and meshes every area shares: buttons, icons, stars, switches, panel backgrounds, the
// money pictures of each country, the game's coin, number plates and the car mesh.
#include <string>
#include <utility>

#include "content/generator/Cars.h"
#include "content/generator/Output.h"
#include "content/generator/Sprites.h"
#include "content/generator/Template.h"

using namespace content;

namespace {
// Draws the shared pictures and meshes in code and hands each one to the output under a resource
// path. Three registered steps do the work, and none reads what another made, so their order does
// not matter. The paths are what ties them to the templates: a template names a picture by the
// same string, so renaming one here means changing it there too. Country pictures end in the
// country code, which the small helper turns to lower case.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

QUARO_CONTENT_STEP(CommonSprites) {
  const std::pair<const char*, uint32_t> buttons[] = {{"Green", 0x3fbf4f}, {"Blue", 0x3d8bf0}, {"Orange", 0xff9a2e},
                                                      {"Red", 0xe8503c},   {"Yellow", 0xffc928}, {"Grey", 0x9aa0a6}};
  for (auto [name, color] : buttons) {
    ButtonStyle style;
    style.face = Hex(color);
    // The outline is derived from the face color, so a new button color needs only one table row.
    style.outlineColor = Shade(Hex(color), -0.6f);
    out.Sprite(std::string("Sprites/Buttons/") + name, RoundedButton(192, 96, style), SliceBorder(style.radius, style.depth));
  }
  const std::pair<const char*, IconKind> icons[] = {
      {"Close", IconKind::Close},       {"Check", IconKind::Check},   {"Plus", IconKind::Plus},
      {"Minus", IconKind::Minus},       {"ArrowLeft", IconKind::ArrowLeft}, {"ArrowRight", IconKind::ArrowRight},
      {"Play", IconKind::Play},         {"Pause", IconKind::Pause},   {"Lock", IconKind::Lock},
      {"Sound", IconKind::Sound},       {"Mute", IconKind::Mute},     {"Home", IconKind::Home},
      {"Question", IconKind::Question}, {"Gift", IconKind::Gift},     {"Video", IconKind::Video},
      {"Settings", IconKind::Settings},
  };
  for (auto [name, kind] : icons) out.Sprite(std::string("Sprites/Icons/") + name, Icon(kind, 128));
  out.Sprite("Sprites/Stars/Full", StarIcon(128, true));
  out.Sprite("Sprites/Stars/Empty", StarIcon(128, false));
  out.Sprite("Sprites/Icons/RedDot", Dot(48));
  // A pill 40 high has end caps of radius 20, so 20 is kept unstretched at the left and right and
  // nothing at the top and bottom.
  out.Sprite("Sprites/Bars/Track", Pill(200, 40, Hex(0x5b4a3a)), glm::vec4(20, 0, 20, 0));
  out.Sprite("Sprites/Bars/Fill", Pill(200, 40, Hex(0x57d94a)), glm::vec4(20, 0, 20, 0));
  out.Sprite("Sprites/Switch/On", Switch(160, 88, true));
  out.Sprite("Sprites/Switch/Off", Switch(160, 88, false));
  // The slice border is the corner radius 40 plus 10, and the header height 72 is added to one
  // side only. Change the radius or the header and the border must follow, or stretching distorts
  // them.
  out.Sprite("Sprites/Panels/Background", PanelBackground(256, 256, Hex(0xfff6e0), Hex(0xff9a2e), 40, 72),
             SliceBorder(50) + glm::vec4(0, 0, 0, 72));
  out.Sprite("Sprites/Panels/Card", PanelBackground(160, 160, Hex(0xffffff), Hex(0xd9c7a3), 28, 0), SliceBorder(38));
}

QUARO_CONTENT_STEP(MoneyPictures) {
  out.Sprite("Sprites/Coin/Coin", GameCoin(128));
  out.Sprite("Atlas/Coin/coin_dui", GameCoinPile(160));
  for (const std::string& cc : KnownCountries()) {
    std::string lc = Lower(cc);
    out.Sprite("Atlas/Golds/gold_" + lc, MoneyCoin(128, cc));
    out.Sprite("Atlas/GoldDui/golds_" + lc, MoneyPile(160, cc));
    // The locked reward: the note with a padlock over its corner.
    Picture locked = MoneyNote(200, 110, cc);
    // The 64-pixel padlock starts at 130, 42 and ends at 194, 106, just inside the 200 by 110
    // note.
    locked.Draw(Icon(IconKind::Lock, 64, Hex(0xffd54a), Hex(0x5a3a00, 0.8f)), 200 - 70, 110 - 68);
    out.Sprite("Atlas/PassLevelFailPanel/gold_lock_" + lc, locked);
  }
}

QUARO_CONTENT_STEP(CarParts) {
  out.Mesh("Meshes/Car", CarMesh());
  out.Png("Texture/CarSkins/Default", CarSkin({}));
  // A white plate per car number (the numbers double from 2).
  for (long long n = 2; n <= 8192; n *= 2) out.Png("Texture/Plates/" + std::to_string(n), NumberPlate(128, 64, n));
}
