#pragma once
// Inventory: what the player holds: bomb and double cars, 2048 cars, skins, and the daily coin
// gifts left.
#include <cstdint>

#include "game/profile/RecordPart.h"

class Inventory final : public RecordPart {
public:
  explicit Inventory(UserQuaroManager& owner) : RecordPart(owner) {}

  // Power-ups and 2048 cars the player gets (or, negative, spends).
  void AddBombCarCount(int32_t count);
  void AddDoubleCarCount(int32_t count);
  void AddCar2048Count(int32_t count);
  // The 2048 cars the server has counted in total.
  void SetCar2048Count(int32_t count);

  // Skins: the one in use, and one more owned; whether one not owned is open to the player level.
  void SelectSkin(bool isCar, int32_t id);
  void AddOwnedSkin(bool isCar, int32_t id);
  bool IsCanGet(bool isCar) const;

  // A daily coin gift taken at `now` (TimeSeconds); the day's gifts refilled to `times` unless
  // the last one was taken today.
  void TakeDailyCoinGift(int64_t now);
  void RefillDailyCoinGifts(int32_t times);
};
