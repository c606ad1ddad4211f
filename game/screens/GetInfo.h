#pragma once
// One prize of the reward screens: what it is, how much of it was gained and, for cash, the new
// balance the server booked.
#include <cstdint>
#include <string_view>

enum class ItemType : int32_t { Gold = 0, Coin = 1, BombCar = 2, DoubleCar = 3, Car2048 = 4 };

// The enumeration value's name ("BombCar"); the item sprites are named after it.
std::string_view ItemTypeName(ItemType type);

struct GetInfo {
  ::ItemType ItemType = ::ItemType::Gold;
  float AddCount = 0;  // the amount gained
  float Count = 0;     // the new total (the server's cash balance for Gold)
};
