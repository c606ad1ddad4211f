/*
 * Turns reward data into names and text and back, and gives the reward screens short ways to the
 * player record and the UI manager.
 */
#include "game/screens/RewardCommon.h"

#include <charconv>
#include <cmath>

#include "game/profile/UserQuaroManager.h"
#include "game/screens/GetInfo.h"
#include "game/ui/UIQuaroManager.h"

std::string_view ItemTypeName(ItemType type) {
  switch (type) {
    case ItemType::Gold: return "Gold";
    case ItemType::Coin: return "Coin";
    case ItemType::BombCar: return "BombCar";
    case ItemType::DoubleCar: return "DoubleCar";
    case ItemType::Car2048: return "Car2048";
  }
  // Reached for a value outside the enum, which is then named as Gold.
  return "Gold";
}

namespace reward {

const UserData* Record() { return UserQuaroManager::Instance().Record(); }
UIQuaroManager* Ui() { return UIQuaroManager::Instance(); }

void NoAnswer() {
  if (UIQuaroManager* ui = Ui()) ui->ShowPopTip(kNoAnswerTextId, {});
}

std::string FloatText(float value) {
  if (!std::isfinite(value)) return "0";
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buffer, end);
}

// Counts the bytes that are not continuation bytes (10xxxxxx): "é" is C3 A9, so one of its two
// bytes counts.
std::size_t CharacterCount(std::string_view utf8) {
  std::size_t n = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

float ParseMoney(const std::string& text) {
  float value = 0;
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars rejects a leading plus, so it is skipped here: "+12.5" gives 12.5, while "12.5x"
  // stops early and gives 0.
  if (first != last && *first == '+') ++first;
  auto [end, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
  if (ec != std::errc() || end != last || !std::isfinite(value)) return 0.0f;
  return value;
}

}  // namespace reward
