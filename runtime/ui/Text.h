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

  Text() { raycastTarget = false; }
  // The size the text takes, in canvas units (for layouts and carets).
  glm::vec2 preferredSize() const;

  void Populate(const UiDrawContext& ctx) override;
  void Reflect(Fields& f) override;

private:
  float _lastPixelsPerUnit = -1;  // the screen pixels per unit it was drawn at last
};

}  // namespace runtime
