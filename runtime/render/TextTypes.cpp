/*
 * Converts text anchors to names, back, and to placement factors, all relying on enum values that
 * run row by row from upper left.
 */
#include "runtime/render/TextTypes.h"

#include <algorithm>
#include <array>

namespace runtime {
namespace {
// The index is the enum value, so the order must match TextAnchor.
constexpr std::array<const char*, 9> kNames = {"UpperLeft", "UpperCenter", "UpperRight",
                                               "MiddleLeft", "MiddleCenter", "MiddleRight",
                                               "LowerLeft", "LowerCenter", "LowerRight"};
}

const char* TextAnchorName(TextAnchor a) { return kNames[static_cast<size_t>(a) % kNames.size()]; }

// Ignores case; on failure out stays untouched.
bool ParseTextAnchor(std::string_view name, TextAnchor& out) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    std::string_view n = kNames[i];
    if (n.size() == name.size() &&
        std::equal(n.begin(), n.end(), name.begin(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                               std::tolower(static_cast<unsigned char>(b)); })) {
      out = static_cast<TextAnchor>(i);
      return true;
    }
  }
  return false;
}

// MiddleRight is 5: column 2 gives x 1.0, row 1 gives y 0.5. Upper rows have the larger y.
glm::vec2 TextAnchorFactors(TextAnchor a) {
  int i = static_cast<int>(a);
  return {static_cast<float>(i % 3) * 0.5f, 1.0f - static_cast<float>(i / 3) * 0.5f};
}

}  // namespace runtime
