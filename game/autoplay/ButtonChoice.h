#pragma once
// Which button a sensible player presses on a screen: the offered advertisement first (it pays
// more), then the button that takes the reward or goes on, and the one that closes the screen
// last. Buttons are judged by the words of their node names ("btnGetDouble" → get, double).
// Pure rules: the caller hands in what is on screen and remembers what it pressed.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace autoplay {

// The lower-case words of a node name: split at anything not a letter or digit, at a lower to
// upper change and between letters and digits ("btn_GetX2Video" → btn, get, x, 2, video).
std::vector<std::string> NameWords(std::string_view name);

enum class ButtonRole {
  Ignore,    // settings, sound, rating and the like: nothing a player needs
  Advert,    // watch an advertisement for more
  Take,      // take the reward, go on, spin, buy, withdraw
  Close,     // close, back, no thanks
};

// What a button does, judged from its name (and its path's words when the name says nothing).
ButtonRole RoleOf(std::string_view name, std::string_view path);

struct ButtonOption {
  std::string path;
  ButtonRole role = ButtonRole::Ignore;
  int32_t pressesHere = 0;  // presses of this button while this screen has been up
};

// The index of the button to press on one open screen, or -1. Each role gets two tries per
// button before the next role is tried, so a button that does nothing cannot hold the player; with
// `watchAds` false the advertisements are left alone.
int ChooseButton(const std::vector<ButtonOption>& options, bool watchAds);

// What a person types into a form field, judged by its name: made-up details, never a real
// person's ("InputEmail" → an example.com address, "InputAreaNumber" → an area code).
std::string FormText(std::string_view fieldName, bool numbersOnly);

}  // namespace autoplay
