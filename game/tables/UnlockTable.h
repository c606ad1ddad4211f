#pragma once
// UnlockTable ("unlock"): the car and scene skins, the player level that makes each available and
// its price in coins.
#include <cstdint>
#include <string>
#include <vector>

#include "game/tables/TableBase.h"

class UnlockInfo {
public:
  int32_t id = 0;
  int32_t level = 0;      // player level at which the skin becomes available
  std::string type;       // "car" for a car skin; anything else is a scene skin (also in sprite names)
  int32_t unlock_id = 0;  // the skin's id, as the player record keeps it
  int32_t name_id = 0;    // text id of the skin's name
  int32_t coin = 0;       // price in coins

  bool IsCar() const { return type == "car"; }
  // The skin's name in the current language.
  std::string Name() const;
};

class UnlockTable : public TableBase {
public:
  std::vector<UnlockInfo> list;
  // Filled by Init from `list`, in table order; never read from or written to the table file.
  std::vector<UnlockInfo> CarUnlockInfos;
  std::vector<UnlockInfo> SceneUnlockInfos;

  void Init() override;
  // First car (isCar) or scene record with that unlock_id; none (after an error line) otherwise.
  const UnlockInfo* GetUnlockInfoById(int32_t unlockId, bool isCar) const;
};
