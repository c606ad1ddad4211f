#pragma once
// PhysicsSettings: the project's physics settings, from a JSON file in the game's content:
//
//   { "gravity": [0, -9.81, 0],
//     "layers": { "8": "cars", "9": "control_area", "10": "hero_car", "11": "rush_car" },
//     "ignore": [ ["hero_car", "control_area"], ["rush_car", 9] ] }
//
// "layers" names layer slots (0-31; names already known to Layers may be reused). "ignore" lists
// layer pairs, by name or slot, that neither collide nor report triggers; every other pair
// interacts. All keys are optional; an unknown key is an error (a misspelt key would otherwise
// be silently dropped).
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

namespace runtime {

struct PhysicsSettingsResult;

struct PhysicsSettings {
  glm::vec3 gravity{0.0f, -9.81f, 0.0f};
  std::vector<std::pair<int, std::string>> layers;
  std::vector<std::pair<int, int>> ignore;

  static PhysicsSettingsResult Parse(std::string_view jsonText);
  // Names the layers, sets gravity and the whole collision matrix (pairs not listed interact).
  void Apply() const;
};

// The outcome of reading a settings file: settings, or the reason they could not be read.
struct [[nodiscard]] PhysicsSettingsResult {
  std::optional<PhysicsSettings> settings;
  std::string error;
  explicit operator bool() const { return settings.has_value(); }
};

}  // namespace runtime
