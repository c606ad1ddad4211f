#pragma once
// Text: a label in the node's rectangle. fontSize is in canvas units; the text is rasterised at
// the size it shows on screen. Fonts: a resource path ("Fonts/NotoSans-Regular"), or "" for the
// default chain that covers Latin, Arabic, Devanagari and CJK.
#include <string>

#include "runtime/render/TextTypes.h"
#include "runtime/ui/Graphic.h"

namespace runtime {

enum class HorizontalWrap { Wrap = 0, Overflow = 1 };

class Text final : public Graphic {
public:
  std::string text;
  std::string font;
  int32_t fontSize = 40;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrap horizontalOverflow = HorizontalWrap::Wrap;
  float lineSpacing = 1.0f;
  // Shrinks the text to fit its box when it does not (see FittedFontSize); off for what is typed
  // into a field, which scrolls instead.
  bool bestFit = true;

  Text() { raycastTarget = false; }
  // The size the text takes, in canvas units (for layouts and carets).
  glm::vec2 preferredSize() const;
  // The font size it is drawn at: fontSize, or smaller (down to kSmallestFit of it) when the text
  // does not fit its box at fontSize (a longer word of another language, a taller script).
  int32_t FittedFontSize() const;
  static constexpr float kSmallestFit = 0.6f;

  void Populate(const UiDrawContext& ctx) override;
  void Reflect(Fields& f) override;

private:
  float _lastPixelsPerUnit = -1;  // the screen pixels per unit it was drawn at last
  // The last fit, kept while nothing it depends on changes.
  mutable struct Fit {
    std::string text, font, language;
    int32_t fontSize = -1;
    glm::vec2 box{-1.0f};
    bool wrap = false;
    float lineSpacing = 0;
    int32_t fitted = 0;
  } _fit;
};

}  // namespace runtime
