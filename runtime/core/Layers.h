#pragma once
// Named layers (32 slots). Slot 0 is "Default" and slot 5 "UI"; content names the rest.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

class Layers {
public:
  static constexpr int kCount = 32;
  // -1 when no layer has that name.
  static int NameToLayer(std::string_view name);
  static const std::string& LayerToName(int layer);
  static void SetName(int layer, std::string_view name);
  // A mask with the bits of the named layers (unknown names add nothing).
  static uint32_t GetMask(std::initializer_list<std::string_view> names);
  static void ResetToDefaults();
};

}  // namespace runtime
