/*
 * Measures one open screen and reports, as JSON, which texts and buttons break the rules.
 * CheckScreen goes through the texts first, comparing their measured size with their boxes and
 * their colour with the pixels around them, then through the buttons, and last looks at the
 * mirroring. Every check gathers its problems in a list of its own, and an empty list is a pass.
 * RectOf puts nodes into top-left pixel coordinates, which also index the picture, so the picture
 * must have the size of the screen.
 */
#include "apps/quaro-tour/TourChecks.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>

#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"
#include "runtime/render/Screen.h"
#include "runtime/render/TextEngine.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/LayoutMirror.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiConvert.h"

namespace tour {
namespace {

// The smallest touch target, in reference (1080 x 1920 canvas) units.
constexpr float kTouchTarget = 120.0f;
// The WCAG level AA minimum for text of normal size.
constexpr float kContrast = 4.5f;

// Walks up the parents and stops below the root, whose own name is left out: a button "ok" in
// "main" under the root gives "main/ok".
std::string PathOf(const runtime::GameObject& node, const runtime::GameObject& root) {
  std::string path = node.name();
  for (runtime::Transform* t = node.transform().parent(); t && &t->gameObject() != &root; t = t->parent())
    path = t->gameObject().name() + "/" + path;
  return path;
}

nlohmann::json Check(const std::vector<std::string>& problems) {
  return {{"passed", problems.empty()}, {"problems", problems}};
}

// Undoes the sRGB curve for one channel in 0..1: a straight line near black and a power curve
// above it, so 0.5 becomes about 0.21.
float Linear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
// The weights add up to 1, so white has luminance 1 and black 0.
float Luminance(float r, float g, float b) { return 0.2126f * Linear(r) + 0.7152f * Linear(g) + 0.0722f * Linear(b); }

// Canvas units per screen pixel for this node's canvas.
float UnitsPerPixel(const runtime::GameObject& node) {
  auto* canvas = node.GetComponentInParent<runtime::Canvas>();
  runtime::Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
  const float scale = root ? root->scaleFactor() : 1.0f;
  // The scale is pixels per unit, so its inverse is wanted: a scale of 0.5 gives 2 units per
  // pixel. A scale of zero falls back to 1 instead of dividing by it.
  return scale > 0 ? 1.0f / scale : 1.0f;
}

// One decimal, for messages only; the checks compare the unrounded values.
std::string Fmt(float v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.1f", v);
  return b;
}

}  // namespace

// Takes the smallest upright box around all four corners, so a rotated node is covered too. A node
// without a RectTransform gives an empty rectangle at 0, 0.
ScreenRect RectOf(const runtime::GameObject& node) {
  const auto* rt = node.GetComponent<runtime::RectTransform>();
  if (!rt) return {};
  const auto c = rt->GetWorldCorners();
  const runtime::Camera* camera = runtime::EventCameraOf(*rt);
  // The limits start inside out, so the first corner replaces all four.
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const auto& corner : c) {
    const glm::vec2 s = runtime::RectTransformUtility::WorldToScreenPoint(camera, corner);
    // Screen points count y from the bottom, pictures from the top: on a screen 960 high, y 900
    // becomes 60.
    const float top = static_cast<float>(runtime::Screen::height()) - s.y;
    x0 = std::min(x0, s.x), x1 = std::max(x1, s.x);
    y0 = std::min(y0, top), y1 = std::max(y1, top);
  }
  return {x0, y0, x1, y1};
}

float Contrast(float r1, float g1, float b1, float r2, float g2, float b2) {
  // The 0.05 belongs to the WCAG formula and keeps black from dividing by zero: white on black
  // gives 1.05 / 0.05 = 21. With the lighter colour on top, the order of the arguments does not
  // matter.
  float a = Luminance(r1, g1, b1) + 0.05f, b = Luminance(r2, g2, b2) + 0.05f;
  return std::max(a, b) / std::min(a, b);
}

nlohmann::json CheckScreen(const runtime::GameObject& root, const runtime::ImageRgba& picture,
                           const ScreenContext& context) {
  // Brings pending layout up to date first, since all the rectangles below are read from it.
  runtime::Canvas::ForceUpdateCanvases();
  const float sw = static_cast<float>(runtime::Screen::width()), sh = static_cast<float>(runtime::Screen::height());
  std::vector<std::string> fit, inside, apart, targets, contrast, glyphs, placeholders, english, direction;
  static const std::regex placeholder(R"(\{[0-9]+\})");
  nlohmann::json offscreen = nlohmann::json::array();
  nlohmann::json texts = nlohmann::json::array();

  for (runtime::Text* text : root.GetComponentsInChildren<runtime::Text>(false)) {
    if (text->text.empty() || !text->isActiveAndEnabled()) continue;
    const auto* rt = text->gameObject().GetComponent<runtime::RectTransform>();
    if (!rt) continue;
    const runtime::UiRect box = rt->rect();
    runtime::TextRequest request;
    request.text = text->text;
    request.font = text->font;
    request.sizePx = text->FittedFontSize();  // at the size it is drawn, shrunk to fit if it had to
    request.lineSpacing = text->lineSpacing;
    // Only wrapping text gets a width limit; other text is measured at its full width, so a line
    // that is too long shows up as too wide.
    if (text->horizontalOverflow == runtime::HorizontalWrap::Wrap) request.wrapWidthPx = static_cast<int>(box.width);
    const glm::vec2 size = runtime::TextEngine::Current().Measure(request);
    const std::string path = PathOf(text->gameObject(), root);
    std::string missing;
    if (!runtime::TextEngine::Current().HasGlyphs(text->text, &missing))
      glyphs.push_back(path + " \"" + text->text + "\" has no glyph for \"" + missing + "\"");
    if (std::regex_search(text->text, placeholder)) placeholders.push_back(path + " \"" + text->text + "\"");
    // Compares the whole label, not parts of it. Without a set the check is skipped and passes.
    if (context.englishOnly && context.englishOnly->count(text->text))
      english.push_back(path + " \"" + text->text + "\" is the English text");
    // Half a unit of slack absorbs rounding: in a box 100 wide, 100.4 fits and 100.6 does not.
    if (size.x > box.width + 0.5f || size.y > box.height + 0.5f)
      fit.push_back(path + " \"" + text->text + "\" needs " + Fmt(size.x) + "x" + Fmt(size.y) + " in " +
                    Fmt(box.width) + "x" + Fmt(box.height));

    // Behind the text: the commonest colour of the frame in its box, away from the glyphs.
    const ScreenRect r = RectOf(text->gameObject());
    std::map<uint32_t, int> counts;
    const glm::vec4 ink = text->drawColor(1.0f);
    // The box is cut to the picture, so a text partly outside reads no pixels beyond the buffer,
    // and one wholly outside adds no counts.
    for (int y = std::max(0, static_cast<int>(r.y0)); y < std::min(picture.height, static_cast<int>(r.y1)); ++y)
      for (int x = std::max(0, static_cast<int>(r.x0)); x < std::min(picture.width, static_cast<int>(r.x1)); ++x) {
        const uint8_t* p = &picture.pixels[(static_cast<size_t>(y) * picture.width + x) * 4];
        const float d = std::abs(p[0] / 255.0f - ink.r) + std::abs(p[1] / 255.0f - ink.g) + std::abs(p[2] / 255.0f - ink.b);
        if (d < 0.3f) continue;  // the glyphs themselves
        // Keeps the top five bits of each channel, so that near shades count as one colour: 200 to
        // 207 all become 25.
        ++counts[(p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3)];
      }
    // With no pixels counted there is no background to compare with, and the text gets no contrast
    // entry.
    if (!counts.empty()) {
      const auto best = std::max_element(counts.begin(), counts.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
      // Turns the five bits back into the middle of their range of eight: 25 becomes 25 * 8 + 4 =
      // 204, for 200 to 207.
      const float br = ((best->first >> 10) & 31) * 8 / 255.0f + 4 / 255.0f;
      const float bg = ((best->first >> 5) & 31) * 8 / 255.0f + 4 / 255.0f;
      const float bb = (best->first & 31) * 8 / 255.0f + 4 / 255.0f;
      const float ratio = Contrast(ink.r, ink.g, ink.b, br, bg, bb);
      // Every measured ratio is listed, passing or not, rounded to two decimals; the test below
      // uses the exact one.
      texts.push_back({{"node", path}, {"text", text->text}, {"contrast", std::round(ratio * 100) / 100}});
      if (ratio < kContrast) contrast.push_back(path + " \"" + text->text + "\" contrast " + Fmt(ratio));
    }
  }

  struct Placed {
    std::string path;
    ScreenRect rect;
    const runtime::GameObject* node;
  };
  std::vector<Placed> buttons;
  for (runtime::Button* button : root.GetComponentsInChildren<runtime::Button>(false)) {
    if (!button->isActiveAndEnabled()) continue;
    const ScreenRect r = RectOf(button->gameObject());
    const std::string path = PathOf(button->gameObject(), root);
    // Only buttons wholly outside end here. They are listed in the report but fail nothing, and
    // they skip the size and overlap checks.
    if (r.x1 <= 0 || r.x0 >= sw || r.y1 <= 0 || r.y0 >= sh) {
      offscreen.push_back(path);  // parked outside the screen (the drifting lucky box)
      continue;
    }
    if (r.x0 < -0.5f || r.y0 < -0.5f || r.x1 > sw + 0.5f || r.y1 > sh + 0.5f) inside.push_back(path);
    const float units = UnitsPerPixel(button->gameObject());
    // Pixels are turned into canvas units, so the limit does not depend on the window size: at 2
    // units per pixel a button 60 pixels wide measures 120 and passes, one of 58 measures 116 and
    // fails.
    if (r.width() * units < kTouchTarget - 0.5f || r.height() * units < kTouchTarget - 0.5f)
      targets.push_back(path + " " + Fmt(r.width() * units) + "x" + Fmt(r.height() * units));
    buttons.push_back({path, r, &button->gameObject()});
  }
  // The second index starts after the first, so each pair is compared once and no button with
  // itself.
  for (size_t i = 0; i < buttons.size(); ++i)
    for (size_t j = i + 1; j < buttons.size(); ++j) {
      const ScreenRect& a = buttons[i].rect;
      const ScreenRect& b = buttons[j].rect;
      // The overlap on each axis is the nearer end minus the farther start: 0 to 100 and 90 to 200
      // give 10, and a gap gives a negative number. Both axes must overlap, so buttons that merely
      // touch pass.
      const float w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0), h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
      if (w > 0.5f && h > 0.5f) apart.push_back(buttons[i].path + " and " + buttons[j].path);
    }

  if (runtime::IsLayoutRightToLeft(root) != context.rightToLeft)
    direction.push_back(context.rightToLeft ? "the screen reads right to left but is not mirrored"
                                            : "the screen reads left to right but is mirrored");

  nlohmann::json out;
  out["textsFit"] = Check(fit);
  out["glyphs"] = Check(glyphs);
  out["placeholders"] = Check(placeholders);
  out["translated"] = Check(english);
  out["missingSprites"] = Check(context.missingSprites);
  out["direction"] = Check(direction);
  out["buttonsInside"] = Check(inside);
  out["buttonsApart"] = Check(apart);
  out["touchTargets"] = Check(targets);
  out["contrast"] = Check(contrast);
  out["buttons"] = static_cast<int>(buttons.size());
  out["offscreen"] = offscreen;
  out["texts"] = texts;
  // A new check has to be added here as well as to the entries above, or its problems are reported
  // without failing the screen. The button count, offscreen list and text list are information
  // only.
  out["passed"] = fit.empty() && inside.empty() && apart.empty() && targets.empty() && contrast.empty() &&
                  glyphs.empty() && placeholders.empty() && english.empty() && context.missingSprites.empty() &&
                  direction.empty();
  return out;
}

}  // namespace tour
