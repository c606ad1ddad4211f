#pragma once
// What the built-in player sees of the UI: the buttons a finger can press right now. A button
// counts when it is active, interactable, and the topmost thing under its centre (a panel over it,
// the input mask or an advertisement hides it), found by the UI's own hit-testing.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "runtime/core/Ref.h"

namespace runtime {
class GameObject;
}

namespace autoplay {

struct SeenButton {
  std::string panel;  // the top node under its canvas: the panel or HUD it belongs to
  std::string name;   // its own node name
  std::string path;   // panel/…/name
  glm::vec2 centre{0.0f};
  runtime::Ref<runtime::GameObject> node;
};

// Every button a press would reach now, in scene order.
std::vector<SeenButton> PressableButtons();
// The same for text fields and toggles (a form: account details, a payment channel).
std::vector<SeenButton> PressableInputFields();
std::vector<SeenButton> PressableToggles();
// The node under a screen point, topmost first (none when nothing takes the pointer there).
runtime::GameObject* TopmostAt(glm::vec2 screen);
// True when the top hit at `screen` is `node` or inside it.
bool HitsNode(glm::vec2 screen, const runtime::GameObject& node);

}  // namespace autoplay
