#pragma once
// The checks of the screen tour on one open screen: its texts fit their boxes, its buttons are
// large enough to touch, lie inside the screen and do not overlap, and its texts stand out from
// what is drawn behind them.
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/render/ImageIO.h"

namespace runtime {
class GameObject;
}

namespace tour {

struct ScreenRect {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels, origin top-left
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
};

// The rectangle of a UI node on the screen.
ScreenRect RectOf(const runtime::GameObject& node);
// WCAG contrast ratio of two sRGB colours (channels 0..1).
float Contrast(float r1, float g1, float b1, float r2, float g2, float b2);

// What the checks know beyond the screen itself.
struct ScreenContext {
  const std::set<std::string>* englishOnly = nullptr;  // English texts the language writes otherwise
  std::vector<std::string> missingSprites;             // pictures the screen asked for and did not find
  bool rightToLeft = false;                            // the language reads right to left
};

// Runs every check on the active nodes under `root`; `picture` is the frame as written. Each
// check is {"passed": bool, "problems": [...]}; "passed" at the top says all of them passed.
nlohmann::json CheckScreen(const runtime::GameObject& root, const runtime::ImageRgba& picture,
                           const ScreenContext& context = {});

}  // namespace tour
