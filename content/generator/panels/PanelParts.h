#pragma once
// Shared pieces of the UI templates: rectangles, pictures, labels and buttons on the 1080 x 1920
// portrait canvas (positions from the parent's centre), the palette, and the sprite paths the
// panels' pictures step writes.
#include <string>

#include "content/generator/Template.h"

namespace panels {

// Text on the light card and on the dark pills; every pair keeps a contrast of 4.5:1 or more.
inline constexpr const char* kInk = "#3b1f00";
inline constexpr const char* kCard = "#fff6e0";
inline constexpr const char* kWhite = "#ffffff";
inline constexpr const char* kPill = "#10223fd9";

// Sprite paths.
inline constexpr const char* kPanelBg = "Atlas/Common/panel_bg";
inline constexpr const char* kCardBg = "Atlas/Common/card_bg";  // without the title band
inline constexpr const char* kPill9 = "Atlas/Common/pill";
inline constexpr const char* kBtnGreen = "Atlas/Common/btn_green";
inline constexpr const char* kBtnBlue = "Atlas/Common/btn_blue";
inline constexpr const char* kBtnRed = "Atlas/Common/btn_red";
inline constexpr const char* kBtnBrown = "Atlas/Common/btn_brown";
inline constexpr const char* kRound = "Atlas/Common/round";
inline constexpr const char* kBarBg = "Atlas/Common/bar_bg";
inline constexpr const char* kBarFill = "Atlas/Common/bar_fill";
inline constexpr const char* kRedDot = "Atlas/Icons/reddot";

// A node with a rectangle of w x h at (x, y) from the parent's centre.
content::Node& Box(content::Node& parent, const std::string& name, float x, float y, float w, float h);
// A node stretched over its whole parent.
content::Node& Stretch(content::Node& parent, const std::string& name);
// A picture; `sliced` keeps the sprite's corners whole.
content::Node& Pic(content::Node& parent, const std::string& name, float x, float y, float w, float h,
                   const std::string& sprite, bool sliced = false, const char* color = kWhite);
// A text label; with `textId` it takes that text of the text table in the player's language.
content::Node& Label(content::Node& parent, const std::string& name, float x, float y, float w, float h,
                     const std::string& text, int fontSize, const char* color = kInk,
                     const char* alignment = "MiddleCenter", int textId = 0);
// A button with a sliced face and, when `textId` is given, its caption in white.
content::Node& Btn(content::Node& parent, const std::string& name, float x, float y, float w, float h,
                   const std::string& sprite, int textId = 0, int fontSize = 52);
// A round icon button (an icon on a light disc).
content::Node& IconBtn(content::Node& parent, const std::string& name, float x, float y, float size,
                       const std::string& icon);
// The panel root: full screen, a dimmer image that takes every touch behind the dialog, and the
// panel component; `dim` false leaves the root see-through. `Card` adds the animated "main" card
// of w x h with its title.
content::Node PanelRoot(const std::string& className, bool dim = true);
content::Node& Card(content::Node& root, float w, float h, int titleId, float y = 0);
// The close cross in the card's top-right corner.
content::Node& CloseButton(content::Node& card, float cardW, float cardH);

}  // namespace panels
