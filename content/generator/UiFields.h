#pragma once
// RectTransform fields for the usual placements, in canvas units (y up), for Node::Add:
//   node.Add("RectTransform", ui::Rect(0, 230, 700, 90));
//   node.Add("RectTransform", ui::Stretch());                       // fills its parent
//   node.Add("RectTransform", ui::RectAt({0.5f, 1}, 0, -60, 400, 100)); // hangs from the top
#include <glm/vec2.hpp>

#include "content/generator/Template.h"

namespace content::ui {

// A rectangle of width x height whose centre sits (x, y) from the parent's centre.
Json Rect(float x, float y, float width, float height);
// The same from an anchor point of the parent (0..1: {0, 1} is the top-left corner); the
// rectangle's pivot is the same point of itself, so it stays inside at (0, 0).
Json RectAt(glm::vec2 anchor, float x, float y, float width, float height);
// Fills the parent less the margins.
Json Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
// `fields` with `more` added or replacing: With(ui::Rect(...), {{"pivot", Vec(0, 0)}}).
Json With(Json fields, const Json& more);

}  // namespace content::ui
