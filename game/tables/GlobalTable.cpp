/*
 * Looks up named values and turns their text into numbers at the moment of asking. The typed
 * getters go through the lookup by type, which logs a missing name, and then log a text they
 * cannot parse along with its place in the list. Nothing is cached, so a bad value is reported
 * again on each request.
 */
#include "game/tables/GlobalTable.h"

#include "game/base/TableNumbers.h"
#include "runtime/core/Log.h"

const GlobalInfo* GlobalTable::GetGlobalInfoById(int32_t id) const {
  for (const auto& info : list)
    if (info.id == id) return &info;
  runtime::Log::Error("GlobalTable not find id: " + std::to_string(id));
  return nullptr;
}

// With duplicate types the first record wins. The pointer leads into `list` and is valid only
// while that vector is unchanged.
const GlobalInfo* GlobalTable::GetGlobalInfoByType(std::string_view type) const {
  for (const auto& info : list)
    if (info.type == type) return &info;
  runtime::Log::Error("GlobalTable not find type: " + std::string(type));
  return nullptr;
}

// The index comes from subtracting addresses, so `info` must be an element of `list` itself, not a
// copy.
std::string GlobalTable::Where(const GlobalInfo& info) const {
  return "GlobalTable list[" + std::to_string(&info - list.data()) + "] (type " + info.type +
         "), field parameter: ";
}

// A stored "-1" gives the same answer as a failure; only the log tells the two apart.
int32_t GlobalTable::GetGlobalInfoValueIntByType(std::string_view type) const {
  const GlobalInfo* info = GetGlobalInfoByType(type);
  if (!info) return -1;
  int32_t value = 0;
  if (!TableNumbers::ParseInt32(info->parameter, value)) {
    runtime::Log::Error(Where(*info) + "\"" + info->parameter + "\" is not a whole number");
    return -1;
  }
  return value;
}

float GlobalTable::GetGlobalInfoValueFloatByType(std::string_view type) const {
  const GlobalInfo* info = GetGlobalInfoByType(type);
  if (!info) return -1.0f;
  float value = 0;
  if (!TableNumbers::ParseFloat(info->parameter, value)) {
    runtime::Log::Error(Where(*info) + "\"" + info->parameter + "\" is not a decimal number");
    return -1.0f;
  }
  return value;
}

// "3|5|8" gives 3, 5, 8. One bad piece discards the whole list, so a caller does not get values
// shifted out of place.
std::optional<std::vector<int32_t>> GlobalTable::GetGlobalInfoValueListIntByType(std::string_view type) const {
  const GlobalInfo* info = GetGlobalInfoByType(type);
  if (!info) return std::nullopt;
  std::vector<int32_t> values;
  for (std::string_view piece : TableNumbers::Split(info->parameter, '|')) {
    int32_t value = 0;
    if (!TableNumbers::ParseInt32(piece, value)) {
      runtime::Log::Error(Where(*info) + "piece \"" + std::string(piece) + "\" of \"" + info->parameter +
                          "\" is not a whole number");
      return std::nullopt;
    }
    values.push_back(value);
  }
  return values;
}
