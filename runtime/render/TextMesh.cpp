/*
 * Reads and writes a label's settings, and keeps the label in the render registry only while it is
 * enabled.
 */
#include "runtime/render/TextMesh.h"

#include "runtime/core/Fields.h"
#include "runtime/core/Log.h"
#include "runtime/render/RenderRegistry.h"

namespace runtime {

void TextMesh::Reflect(Fields& f) {
  f("text", text);
  f("font", font);
  f("fontSize", fontSize);
  f("characterSize", characterSize);
  std::string a = TextAnchorName(anchor);
  f("anchor", a);
  // When reading, an unknown name leaves the anchor as it was.
  if (f.IsReading() && !ParseTextAnchor(a, anchor)) Log::Error("TextMesh: unknown anchor \"" + a + "\"");
  f("color", color);
  f("lineSpacing", lineSpacing);
}

void TextMesh::OnEnable() { RenderRegistry::Add(this); }
void TextMesh::OnDisable() { RenderRegistry::Remove(this); }

}  // namespace runtime
