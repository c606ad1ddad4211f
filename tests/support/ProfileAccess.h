#pragma once
// Tests set up the player record field by field; the game itself changes it only through the
// profile's parts. This is the one way past that, for tests only.
#include <memory>

#include "game/profile/UserQuaroManager.h"

struct ProfileTestAccess {
  // The manager's record slot: assign a record, or write its fields.
  static std::unique_ptr<UserData>& Slot() { return UserQuaroManager::Instance()._record; }
};

// An amount as the record keeps it, in cents.
inline int64_t CentsOf(double amount) { return static_cast<int64_t>(amount * 100.0 + (amount < 0 ? -0.5 : 0.5)); }
