#pragma once
// Pieces of the reward screens' templates on the 1080 x 1920 portrait canvas (positions from the
// parent's centre, y up), their palette, and the sprite paths the reward pictures step writes.
#include <string>

#include "content/generator/Template.h"
#include "content/generator/panels/PanelParts.h"

namespace rewardui {

inline constexpr const char* kInk = "#3b1f00";
inline constexpr const char* kInkSoft = "#5d3f24";
// Amounts on the light card: cash in dark green, coins in dark amber.
inline constexpr const char* kCashInk = "#1b5e20";
inline constexpr const char* kCoinInk = "#7a4100";
inline constexpr const char* kWhite = "#ffffff";

inline constexpr const char* kCard = "Atlas/Reward/card";
inline constexpr const char* kInset = "Atlas/Reward/inset";
inline constexpr const char* kBtnGreen = "Atlas/Reward/btn_green";
inline constexpr const char* kBtnOrange = "Atlas/Reward/btn_orange";
inline constexpr const char* kBtnBlue = "Atlas/Reward/btn_blue";
inline constexpr const char* kBtnGrey = "Atlas/Reward/btn_grey";
inline constexpr const char* kClose = "Atlas/Reward/close";
inline constexpr const char* kBarBg = "Atlas/Reward/bar_bg";
inline constexpr const char* kBarFill = "Atlas/Reward/bar_fill";
inline constexpr const char* kGlow = "Atlas/Reward/glow";
inline constexpr const char* kCash = "Atlas/Reward/cash";
inline constexpr const char* kCoin = "Atlas/Coin/coin_dui";  // a shared picture
inline constexpr const char* kField = "Atlas/Reward/field";
inline constexpr const char* kTierOff = "Atlas/Reward/tier_off";
inline constexpr const char* kTierOn = "Atlas/Reward/tier_on";
inline constexpr const char* kChannelOff = "Atlas/Reward/channel_off";
inline constexpr const char* kChannelOn = "Atlas/Reward/channel_on";
inline constexpr const char* kGift = "Atlas/Reward/gift";
inline constexpr const char* kVideo = "Atlas/Reward/video";
inline constexpr const char* kWheel = "Atlas/LuckyDraw/wheel";
inline constexpr const char* kPointer = "Atlas/LuckyDraw/pointer";
inline constexpr const char* kCheck = "Atlas/SkinPanel/selected";
inline constexpr const char* kLock = "Atlas/SkinPanel/lock";
inline constexpr const char* kPriceTag = "Atlas/SkinPanel/price";
inline constexpr const char* kSmallCoin = "Atlas/Reward/coin_small";

// Rectangles, pictures, labels, buttons and the panel root are the shared pieces of every panel.
using panels::Box;
using panels::Btn;
using panels::Label;
using panels::PanelRoot;
using panels::Pic;

// The animated "main" card of w x h with its title (text id, 0 for none).
content::Node& Card(content::Node& root, float w, float h, int titleId, float y = 0);
// The close cross in the card's top-right corner.
content::Node& CloseButton(content::Node& card, float cardW, float cardH, const std::string& name = "CloseBtn");
// A progress bar: background, a "Fill Area"/"Fill" and the Slider component (not touchable).
// `parentPath` is the parent's path from the template root ("main").
content::Node& Bar(content::Node& parent, const std::string& parentPath, const std::string& name, float x, float y,
                   float w, float h);
// A one-line text entry with its placeholder (text id).
content::Node& Field(content::Node& parent, const std::string& parentPath, const std::string& name, float x, float y,
                     float w, float h, int placeholderId, int contentType = 0, int characterLimit = 0);

}  // namespace rewardui
