#pragma once
// Generic pictures the UI and the board are built from. Each returns a Picture; write it with
// Output::Sprite (with SliceBorder for the stretchable ones) or Output::Png.
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec4.hpp>

#include "content/generator/Picture.h"

namespace content {

struct ButtonStyle {
  Rgba face = Hex(0x3fbf4f);
  float radius = 28.0f;
  float depth = 10.0f;      // the darker lip under the face
  float outline = 4.0f;     // 0: none
  Rgba outlineColor = Hex(0x1f3b22, 0.9f);
  bool gloss = true;        // a lighter band on the upper half
};

// A rounded button, drawn to be sliced: its corners stay whole when it is stretched.
Picture RoundedButton(int width, int height, const ButtonStyle& style = {});
// The borders (left, bottom, right, top) that keep a rounded picture's corners unstretched.
glm::vec4 SliceBorder(float radius, float depth = 0.0f);

// A panel background: a rounded card with a soft shadow and a header band of `headerHeight`.
Picture PanelBackground(int width, int height, Rgba body = Hex(0xfff6e0), Rgba header = Hex(0xff9a2e),
                        float radius = 40.0f, float headerHeight = 0.0f);

enum class IconKind {
  Close, Check, Plus, Minus, ArrowLeft, ArrowRight, Play, Pause, Lock, Sound, Mute, Home,
  Question, Gift, Video, Settings,
};
// A flat icon on a transparent square, with a darker outline so it reads on any button.
Picture Icon(IconKind kind, int size, Rgba color = Hex(0xffffff), Rgba outline = Hex(0x000000, 0.35f));

// A five-pointed star; an empty one is a grey star with a dark rim (ratings, level stars).
Picture StarIcon(int size, bool filled = true, Rgba fill = Hex(0xffc928));

// A switch: a rounded track with its knob at the right (on) or the left (off).
Picture Switch(int width, int height, bool on, Rgba onColor = Hex(0x4cd964), Rgba offColor = Hex(0xb8b8b8));

// A bar with fully rounded ends (a slider's track or fill, a progress bar), drawn to be sliced
// keeping its ends: border (height / 2, 0, height / 2, 0).
Picture Pill(int width, int height, Rgba color, float outline = 3.0f);
// A notification dot: a red disc with a white rim.
Picture Dot(int size, Rgba color = Hex(0xff3b30));

// A plate with a text on it (a car's number): rounded, outlined, the text as large as fits.
struct PlateStyle {
  Rgba plate = Hex(0xffffff);
  Rgba rim = Hex(0x222222);
  Rgba text = Hex(0x222222);
  float radius = 0.22f;   // of the height
  float rimWidth = 0.06f; // of the height
};
Picture NumberPlate(int width, int height, std::string_view text, const PlateStyle& style = {});
Picture NumberPlate(int width, int height, long long number, const PlateStyle& style = {});

// Money pictures per country (upper-case two-letter code): the symbol of its currency on a coin,
// on a banknote, and a pile of notes. An unknown country gets "$".
std::string CurrencySymbol(std::string_view countryCode);
// The countries the game is played in (the ones with a currency picture), upper case.
const std::vector<std::string>& KnownCountries();
Rgba CurrencyColor(std::string_view countryCode);
Picture MoneyCoin(int size, std::string_view countryCode);
Picture MoneyNote(int width, int height, std::string_view countryCode);
Picture MoneyPile(int size, std::string_view countryCode);
// The game's own coin (not money): a gold coin with a star, and a small pile of them.
Picture GameCoin(int size);
Picture GameCoinPile(int size);

}  // namespace content
