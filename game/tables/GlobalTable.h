#pragma once
// GlobalTable ("global"): named tuning values. Each value is text: an integer, a decimal number
// or several integers joined by '|'.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/tables/TableBase.h"

struct GlobalInfo {
  int32_t id = 0;
  std::string type;       // the value's name
  std::string parameter;  // the value's text
};

class GlobalTable : public TableBase {
public:
  // The value names the game asks for.
  static constexpr std::string_view defaulExplodedCarCount = "defaulExplodedCarCount";
  static constexpr std::string_view defaultDoubleCarCount = "defaultDoubleCarCount";
  static constexpr std::string_view clearPercent = "clearPercent";
  static constexpr std::string_view scorePerMerge = "scorePerMerge";
  static constexpr std::string_view comboTime = "comboTime";
  static constexpr std::string_view toRandomCoinTimeRange = "toRandomCoinTimeRange";
  static constexpr std::string_view toRandomCoinRange = "toRandomCoinRange";
  static constexpr std::string_view defaulCarsCount = "defaulCarsCount";
  static constexpr std::string_view RewardVideoExplodedCarCount = "RewardVideoExplodedCarCount";
  static constexpr std::string_view RewardVideoDoubleCarCount = "RewardVideoDoubleCarCount";

  std::vector<GlobalInfo> list;

  // First record with that id / type; none (after an error line) when there is no such record.
  const GlobalInfo* GetGlobalInfoById(int32_t id) const;
  const GlobalInfo* GetGlobalInfoByType(std::string_view type) const;
  // The value as an integer / float; -1 when the type is missing or its text is not such a
  // number (each logged).
  int32_t GetGlobalInfoValueIntByType(std::string_view type) const;
  float GetGlobalInfoValueFloatByType(std::string_view type) const;
  // The value's integers in order; none when the type is missing or a piece is not an integer.
  std::optional<std::vector<int32_t>> GetGlobalInfoValueListIntByType(std::string_view type) const;

private:
  // "GlobalTable list[3] (type comboTime), field parameter: " for error lines.
  std::string Where(const GlobalInfo& info) const;
};
