/*
 * Each placement is returned as a plain Json object, so With can still override single fields
 * before a node takes it.
 */
#include "content/generator/UiFields.h"

namespace content::ui {

Json Rect(float x, float y, float width, float height) { return RectAt({0.5f, 0.5f}, x, y, width, height); }

Json RectAt(glm::vec2 anchor, float x, float y, float width, float height) {
  return Json{{"anchorMin", Vec(anchor.x, anchor.y)},
              {"anchorMax", Vec(anchor.x, anchor.y)},
              {"pivot", Vec(anchor.x, anchor.y)},
              {"sizeDelta", Vec(width, height)},
              {"anchoredPosition", Vec(x, y)}};
}

Json Stretch(float left, float bottom, float right, float top) {
  // The anchors span the parent, so sizeDelta is relative to its size: margins of 10 left and 30
  // right give -40, and the centre moves by -10.
  return Json{{"anchorMin", Vec(0, 0)},
              {"anchorMax", Vec(1, 1)},
              {"pivot", Vec(0.5f, 0.5f)},
              {"sizeDelta", Vec(-(left + right), -(bottom + top))},
              {"anchoredPosition", Vec((left - right) * 0.5f, (bottom - top) * 0.5f)}};
}

Json With(Json fields, const Json& more) {
  // A key present in both is replaced whole, not merged.
  for (auto it = more.begin(); it != more.end(); ++it) fields[it.key()] = it.value();
  return fields;
}

}  // namespace content::ui
