/*
 * Moves the tip up its parent's y axis by 100 units per second, scaled by frame time; nothing here
 * ends the rise.
 */
#include "game/board/ComboTip.h"

#include "runtime/core/Core.h"
#include "runtime/ui/Text.h"

namespace GameLogic {

void ComboTip::SetTip(const std::string& str) {
  if (Text) Text->text = str;
}

void ComboTip::Update() {
  glm::vec3 p = transform().localPosition();
  p += glm::vec3(0, 1, 0) * runtime::Time::deltaTime() * 100.0f;
  transform().SetLocalPosition(p);
}

void ComboTip::Reflect(runtime::Fields& f) { f("Text", Text); }

}  // namespace GameLogic
