#include "runtime/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "runtime/core/Fields.h"
#include "runtime/core/Log.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/TextEngine.h"
#include "runtime/ui/RectTransform.h"

namespace runtime {

glm::vec2 Text::preferredSize() const {
  TextRequest r;
  r.text = text;
  r.font = font;
  r.sizePx = std::max(1, fontSize);
  r.lineSpacing = lineSpacing;
  return TextEngine::Current().Measure(r);
}

int32_t Text::FittedFontSize() const {
  const int32_t authored = std::max(1, fontSize);
  if (!bestFit) return authored;
  const auto* rt = gameObject().GetComponent<RectTransform>();
  const UiRect box = rt ? rt->rect() : UiRect{};
  const bool wrap = horizontalOverflow == HorizontalWrap::Wrap;
  const std::string language = TextEngine::Language();
  if (_fit.fontSize == authored && _fit.box == box.size() && _fit.wrap == wrap && _fit.lineSpacing == lineSpacing &&
      _fit.text == text && _fit.font == font && _fit.language == language)
    return _fit.fitted;
  auto fits = [&](int32_t size) {
    TextRequest r;
    r.text = text;
    r.font = font;
    r.sizePx = size;
    r.lineSpacing = lineSpacing;
    if (wrap) r.wrapWidthPx = static_cast<int>(box.width);
    const glm::vec2 need = TextEngine::Current().Measure(r);
    return need.x <= box.width + 0.5f && need.y <= box.height + 0.5f;
  };
  int32_t fitted = authored;
  // A box of no size (a label placed by its anchor point) has nothing to fit in.
  if (!text.empty() && box.width > 0 && box.height > 0 && !fits(authored)) {
    const auto smallest = static_cast<int32_t>(std::ceil(static_cast<float>(authored) * kSmallestFit));
    int32_t lo = smallest, hi = authored - 1;  // the largest size in [lo, hi] that fits
    fitted = smallest;
    while (lo <= hi) {
      const int32_t mid = (lo + hi) / 2;
      if (fits(mid)) {
        fitted = mid;
        lo = mid + 1;
      } else {
        hi = mid - 1;
      }
    }
  }
  _fit = {text, font, language, authored, box.size(), wrap, lineSpacing, fitted};
  return fitted;
}

void Text::Reflect(Fields& f) {
  Graphic::Reflect(f);
  f("text", text);
  f("font", font);
  f("fontSize", fontSize);
  std::string a = TextAnchorName(alignment);
  f("alignment", a);
  if (f.IsReading() && !ParseTextAnchor(a, alignment)) Log::Error("Text: unknown alignment \"" + a + "\"");
  f("horizontalOverflow", horizontalOverflow);
  f("lineSpacing", lineSpacing);
  f("bestFit", bestFit);
}

void Text::Populate(const UiDrawContext& ctx) {
  if (text.empty()) return;
  glm::vec4 c = drawColor(ctx.alpha);
  if (c.a <= 0.0f) return;
  UiRect r = rectTransform().rect();
  TextItem item;
  item.text = text;
  item.font = font;
  float units = static_cast<float>(FittedFontSize());
  // While its size changes from frame to frame (a panel scaling in, a pop), a text keeps the
  // raster of its canvas's own scale and is drawn scaled, instead of being rasterised anew at
  // every size; once its size holds for a frame, it is rasterised at that size.
  const bool resizing = _lastPixelsPerUnit > 0 &&
                        std::abs(ctx.pixelsPerUnit - _lastPixelsPerUnit) > 1e-4f * _lastPixelsPerUnit;
  _lastPixelsPerUnit = ctx.pixelsPerUnit;
  const float pixelsPerUnit = resizing ? ctx.restPixelsPerUnit : ctx.pixelsPerUnit;
  item.rasterSize = std::clamp(static_cast<int>(std::lround(units * pixelsPerUnit)), 4, 256);
  item.unitsPerPixel = units / static_cast<float>(item.rasterSize);
  item.model = ctx.toTarget;
  item.boxMin = r.min();
  item.boxSize = r.size();
  item.alignment = alignment;
  item.wrap = horizontalOverflow == HorizontalWrap::Wrap;
  item.lineSpacing = lineSpacing;
  item.color = c;
  ctx.layer->AddText(std::move(item), ctx.clip, ctx.layerIndex, ctx.depth);
}

}  // namespace runtime
