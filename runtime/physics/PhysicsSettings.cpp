/*
 * Reads physics settings from JSON and puts them into force in two separate steps. Parse checks
 * everything and builds a settings value without touching global state, so a bad file changes
 * nothing and the first problem found is returned as the error. Apply then writes layer names, the
 * layer matrix and gravity to the process-wide settings. Layers are resolved to slot numbers
 * during Parse, which is why Apply can index and shift without checks of its own.
 */
#include "runtime/physics/PhysicsSettings.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "runtime/core/Layers.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/detail/Settings.h"

namespace runtime {
namespace {

using Json = nlohmann::json;

PhysicsSettingsResult Fail(std::string why) {
  PhysicsSettingsResult r;
  r.error = "physics settings: " + std::move(why);
  return r;
}

// A layer slot written as decimal digits only ("8", not "8.0" or " 8").
bool ParseSlot(const std::string& text, int& slot) {
  // Two digits at most keep the sum under 100, so it cannot overflow. "08" is accepted and means
  // 8, while "007" is too long.
  if (text.empty() || text.size() > 2) return false;
  slot = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return false;
    slot = slot * 10 + (ch - '0');
  }
  return slot < Layers::kCount;
}

}  // namespace

PhysicsSettingsResult PhysicsSettings::Parse(std::string_view text) {
  // With exceptions switched off, a syntax error comes back as a discarded value, which must be
  // tested before any other use.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded()) return Fail("not valid JSON");
  if (!j.is_object()) return Fail("expected an object");
  PhysicsSettings s;
  // Unknown keys are errors, so a misspelt "gravity" is reported instead of silently leaving the
  // default in place.
  for (auto it = j.begin(); it != j.end(); ++it)
    if (it.key() != "gravity" && it.key() != "layers" && it.key() != "ignore")
      return Fail("unknown key \"" + it.key() + "\"");

  if (auto g = j.find("gravity"); g != j.end()) {
    if (!g->is_array() || g->size() != 3) return Fail("\"gravity\" must be [x, y, z]");
    for (size_t i = 0; i < 3; ++i) {
      if (!(*g)[i].is_number()) return Fail("\"gravity\" must be [x, y, z]");
      float v = (*g)[i].get<float>();
      // Tested after the conversion because a valid JSON number such as 1e39 is too large for a
      // float.
      if (!std::isfinite(v)) return Fail("\"gravity\" must be finite");
      s.gravity[static_cast<int>(i)] = v;
    }
  }

  // Names this file gives, looked up before the names Layers already knows.
  std::string named[Layers::kCount];
  if (auto l = j.find("layers"); l != j.end()) {
    if (!l->is_object()) return Fail("\"layers\" must map layer numbers to names");
    for (auto it = l->begin(); it != l->end(); ++it) {
      int slot;
      if (!ParseSlot(it.key(), slot)) return Fail("layer \"" + it.key() + "\" is not a number from 0 to 31");
      if (!it->is_string() || it->get<std::string>().empty())
        return Fail("layer " + it.key() + " needs a non-empty name");
      std::string name = it->get<std::string>();
      // Names must be unique within the file, or an "ignore" entry using one could mean either
      // slot.
      for (int other = 0; other < Layers::kCount; ++other)
        if (other != slot && named[other] == name)
          return Fail("layer name \"" + name + "\" is given to two layers");
      named[slot] = name;
      s.layers.emplace_back(slot, name);
    }
  }

  // Turns a layer number or name into a slot, or explains in `why` what is wrong. It reads
  // `named`, so "layers" has to be handled before "ignore", whatever their order in the text. The
  // file's own names win because Apply has not yet passed them to Layers.
  auto resolve = [&](const Json& v, int& slot, std::string& why) {
    if (v.is_number_integer()) {
      // The range is checked at full width before narrowing to int, so a huge number cannot wrap
      // into a valid slot. A value such as 8.0 is not an integer to the JSON library and ends in
      // the last error below.
      long long n = v.get<long long>();
      if (n < 0 || n >= Layers::kCount) {
        why = "layer " + v.dump() + " is out of range (0-31)";
        return false;
      }
      slot = static_cast<int>(n);
      return true;
    }
    if (v.is_string()) {
      const std::string name = v.get<std::string>();
      for (int i = 0; i < Layers::kCount; ++i)
        if (named[i] == name) {
          slot = i;
          return true;
        }
      slot = Layers::NameToLayer(name);
      if (slot >= 0) return true;
      why = "unknown layer \"" + name + "\"";
      return false;
    }
    why = "a layer is a name or a number, not " + v.dump();
    return false;
  };
  if (auto ig = j.find("ignore"); ig != j.end()) {
    if (!ig->is_array()) return Fail("\"ignore\" must be a list of layer pairs");
    for (const Json& pair : *ig) {
      if (!pair.is_array() || pair.size() != 2) return Fail("each \"ignore\" entry must be a pair of layers");
      int a, b;
      std::string why;
      if (!resolve(pair[0], a, why) || !resolve(pair[1], b, why)) return Fail(why);
      s.ignore.emplace_back(a, b);
    }
  }
  PhysicsSettingsResult r;
  r.settings = std::move(s);
  return r;
}

// Replaces the matrix and gravity as a whole: pairs ignored earlier interact again unless this
// value lists them. Layer names are different, as slots not listed are left alone.
void PhysicsSettings::Apply() const {
  for (const auto& [slot, name] : layers) Layers::SetName(slot, name);
  auto& g = physics_detail::Settings();
  g.interacts.fill(0xFFFFFFFFu);
  for (const auto& [a, b] : ignore) {
    // Both rows are cleared to keep the matrix symmetric, as Physics::IgnoreLayerCollision does.
    g.interacts[static_cast<size_t>(a)] &= ~(1u << b);
    g.interacts[static_cast<size_t>(b)] &= ~(1u << a);
  }
  g.gravity = gravity;
  // Raised once, after all the writes, so the whole set counts as one change.
  ++g.version;
}

}  // namespace runtime
