/*
 * Moves field values between JSON and objects through one visitor interface. Reader and writer
 * each keep a stack of pointers to the JSON node being visited: Begin calls push, End calls pop,
 * and a value is looked up or stored in the top node by name, or is the top node itself when the
 * name is empty, as for list items. The reader leaves a plain value untouched when its key is
 * absent or its content unfit, and it records the first problem and carries on, so the error has
 * to be checked after the visit. Neither visitor owns the JSON, which must outlive it.
 */
#include "runtime/core/JsonFields.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/core/Component.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Transform.h"

namespace runtime {
namespace detail {

// Picks what a reference to a node binds to: the node itself when wantsNode is set, otherwise the
// first component, in component order, that passes accepts. A second matching component is never
// chosen. Null means nothing matched.
Object* SlotFromNode(GameObject* node, bool (*accepts)(Object*), bool wantsNode) {
  if (!node) return nullptr;
  if (wantsNode) return accepts(node) ? node : nullptr;
  for (auto& c : node->Components())
    if (accepts(c.get())) return c.get();
  return nullptr;
}

namespace {
const Json& NullJson() {
  static const Json n;
  return n;
}

// Each pass takes the two digits after position i, so "#ff8000" runs with i = 0, 2, 4 and yields
// 255, 128, 0, stored as 1.0, about 0.502 and 0.0. Alpha keeps its preset 1 unless a
// nine-character text supplies it. A bad digit returns before out is written.
bool ParseHexColour(const std::string& s, glm::vec4& out) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  float c[4] = {0, 0, 0, 1};
  for (size_t i = 0; i + 1 < s.size(); i += 2) {
    int v = 0;
    for (size_t k = 1; k <= 2; ++k) {
      char ch = s[i + k];
      int d = (ch >= '0' && ch <= '9')   ? ch - '0'
              : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
              : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                                         : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    c[i / 2] = static_cast<float>(v) / 255.0f;
  }
  out = {c[0], c[1], c[2], c[3]};
  return true;
}
}  // namespace

JsonReadFields::JsonReadFields(const Json& object, RefResolver resolveRef)
    : _resolve(std::move(resolveRef)) {
  _stack.push_back(&object);
}

// A null result tells the caller to keep its current value. JSON null counts as absent for an
// unnamed lookup, but a named key holding null is returned as found, which is what lets Reference
// clear a slot.
const Json* JsonReadFields::Lookup(std::string_view name) {
  const Json* top = _stack.back();
  if (name.empty()) return top->is_null() ? nullptr : top;
  if (!top->is_object()) return nullptr;
  auto it = top->find(std::string(name));
  if (it == top->end()) return nullptr;
  // Claims are noted at the outermost object only, because UnusedKeys checks that level; a nested
  // key of the same name would otherwise hide an unclaimed one.
  if (_stack.size() == 1) _used.emplace_back(name);
  return &*it;
}

// Later failures are dropped so the first one is reported. A bad "radius" in a struct inside the
// list "wheels" is named 'wheels.item.radius'; the item's index is not included.
void JsonReadFields::Fail(std::string_view name, std::string_view what) {
  if (!_error.empty()) return;
  std::string full;
  for (auto& p : _path) full += p + ".";
  full += name.empty() ? std::string("item") : std::string(name);
  _error = "field '" + full + "': " + std::string(what);
}

std::vector<std::string> JsonReadFields::UnusedKeys() const {
  std::vector<std::string> out;
  const Json& top = *_stack.front();
  if (!top.is_object()) return out;
  for (auto it = top.begin(); it != top.end(); ++it) {
    if (it.key() == "type") continue;
    if (std::find(_used.begin(), _used.end(), it.key()) == _used.end()) out.push_back(it.key());
  }
  return out;
}

void JsonReadFields::Value(std::string_view name, bool& v) {
  const Json* j = Lookup(name);
  if (!j) return;
  if (j->is_boolean())
    v = j->get<bool>();
  else
    Fail(name, "expected true or false");
}

void JsonReadFields::Value(std::string_view name, int32_t& v) {
  // Starting from v keeps wide in range when the 64-bit overload fails, so v just gets its own
  // value back.
  int64_t wide = v;
  const Json* j = Lookup(name);
  if (!j) return;
  Value(name, wide);
  if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
    Fail(name, "number out of range");
  else
    v = static_cast<int32_t>(wide);
}

void JsonReadFields::Value(std::string_view name, int64_t& v) {
  const Json* j = Lookup(name);
  if (!j) return;
  if (j->is_number_integer()) {
    v = j->get<int64_t>();
  } else if (j->is_number_float()) {
    double d = j->get<double>();
    // Takes 3.0 as 3 but refuses 3.5. The bound stays below the int64 limit of about 9.22e18, past
    // which the cast would be undefined.
    if (std::floor(d) == d && std::abs(d) < 9e18)
      v = static_cast<int64_t>(d);
    else
      Fail(name, "expected a whole number");
  } else {
    Fail(name, "expected a whole number");
  }
}

void JsonReadFields::Value(std::string_view name, float& v) {
  const Json* j = Lookup(name);
  if (!j) return;
  if (j->is_number())
    v = j->get<float>();
  else
    Fail(name, "expected a number");
}

void JsonReadFields::Value(std::string_view name, double& v) {
  const Json* j = Lookup(name);
  if (!j) return;
  if (j->is_number())
    v = j->get<double>();
  else
    Fail(name, "expected a number");
}

void JsonReadFields::Value(std::string_view name, std::string& v) {
  const Json* j = Lookup(name);
  if (!j) return;
  if (j->is_string())
    v = j->get<std::string>();
  else
    Fail(name, "expected a text");
}

// The length must match exactly, so callers can try four numbers and then three on the same array.
// A false result may leave out partly filled, hence the scratch arrays in the callers.
template <int N>
bool JsonReadFields::ReadFloats(const Json& j, float* out) {
  if (!j.is_array() || j.size() != N) return false;
  for (int i = 0; i < N; ++i) {
    if (!j[static_cast<size_t>(i)].is_number()) return false;
    out[i] = j[static_cast<size_t>(i)].get<float>();
  }
  return true;
}

void JsonReadFields::Value(std::string_view name, glm::vec2& v) {
  const Json* j = Lookup(name);
  if (!j) return;
  float f[2];
  if (ReadFloats<2>(*j, f))
    v = {f[0], f[1]};
  else
    Fail(name, "expected [x, y]");
}

void JsonReadFields::Value(std::string_view name, glm::vec3& v) {
  const Json* j = Lookup(name);
  if (!j) return;
  float f[3];
  if (ReadFloats<3>(*j, f))
    v = {f[0], f[1], f[2]};
  else
    Fail(name, "expected [x, y, z]");
}

void JsonReadFields::Value(std::string_view name, glm::vec4& v) {
  const Json* j = Lookup(name);
  if (!j) return;
  float f[4];
  if (j->is_string()) {
    if (!ParseHexColour(j->get<std::string>(), v)) Fail(name, "expected a colour \"#rrggbb\"");
    return;
  }
  if (ReadFloats<4>(*j, f))
    v = {f[0], f[1], f[2], f[3]};
  else if (ReadFloats<3>(*j, f))
    v = {f[0], f[1], f[2], 1.0f};
  else
    Fail(name, "expected [x, y, z, w]");
}

void JsonReadFields::Value(std::string_view name, glm::quat& v) {
  const Json* j = Lookup(name);
  if (!j) return;
  float f[4];
  // JSON order is x, y, z, w, while this glm constructor takes w first. Normalizing accepts input
  // that is slightly off unit length.
  if (ReadFloats<4>(*j, f))
    v = glm::normalize(glm::quat(f[3], f[0], f[1], f[2]));
  else if (ReadFloats<3>(*j, f))
    v = Transform::EulerToQuat({f[0], f[1], f[2]});
  else
    Fail(name, "expected [x, y, z, w] or Euler degrees [x, y, z]");
}

void JsonReadFields::Reference(std::string_view name, RefSlot& slot) {
  const Json* j = Lookup(name);
  if (!j) return;
  // An explicit null empties the slot, whereas a missing key has already returned with the slot
  // kept.
  if (j->is_null()) {
    slot.Clear();
    return;
  }
  std::string why;
  if (!_resolve || !_resolve(*j, slot, why)) Fail(name, why.empty() ? "bad reference" : why);
}

// Every outcome pushes one stack entry, so EndList is due even after a failure. A null entry marks
// a list that is absent or of the wrong type; returning current then lets the existing items
// survive.
size_t JsonReadFields::BeginList(std::string_view name, size_t current) {
  const Json* j = Lookup(name);
  if (!j) {
    _stack.push_back(nullptr);
    return current;  // absent: keep what is there
  }
  if (!j->is_array()) {
    Fail(name, "expected a list");
    _stack.push_back(nullptr);
    return current;
  }
  _stack.push_back(j);
  _path.emplace_back(name);
  return j->size();
}

void JsonReadFields::BeginItem(size_t index) {
  const Json* list = _stack.back();
  // Without a list, or past its end, a shared null node takes the item's place, so lookups inside
  // it find nothing and values stay as they are.
  _stack.push_back(list && index < list->size() ? &(*list)[index] : &NullJson());
}

void JsonReadFields::EndItem() { _stack.pop_back(); }

void JsonReadFields::EndList() {
  // BeginList added a path name only for a real list, so a null entry means there is none to
  // remove.
  if (_stack.back()) _path.pop_back();
  _stack.pop_back();
}

// False means nothing was pushed, so EndStruct may follow only a true result, unlike the BeginList
// and EndList pair.
bool JsonReadFields::BeginStruct(std::string_view name) {
  const Json* j = Lookup(name);
  if (!j) return false;
  if (!j->is_object()) {
    Fail(name, "expected an object");
    return false;
  }
  _stack.push_back(j);
  _path.emplace_back(name.empty() ? "item" : std::string(name));
  return true;
}

void JsonReadFields::EndStruct() {
  _stack.pop_back();
  _path.pop_back();
}

JsonWriteFields::JsonWriteFields(Json& out, RefWriter writeRef) : _writeRef(std::move(writeRef)) {
  // Keys already in an object are kept unless a field overwrites them; any other kind of value is
  // replaced.
  if (!out.is_object()) out = Json::object();
  _stack.push_back(&out);
}

void JsonWriteFields::Put(std::string_view name, Json value) {
  Json* top = _stack.back();
  if (name.empty())
    *top = std::move(value);
  else
    (*top)[std::string(name)] = std::move(value);
}

size_t JsonWriteFields::BeginList(std::string_view name, size_t current) {
  Json* top = _stack.back();
  Json* list;
  if (name.empty()) {
    *top = Json::array();
    list = top;
  } else {
    list = &((*top)[std::string(name)] = Json::array());
  }
  _stack.push_back(list);
  return current;
}

// Items are appended and the index is ignored, so they must be visited in order. The next append
// may move the array's storage, so EndItem must drop this pointer before another BeginItem.
void JsonWriteFields::BeginItem(size_t) {
  Json* list = _stack.back();
  list->push_back(Json());
  _stack.push_back(&list->back());
}

void JsonWriteFields::EndItem() { _stack.pop_back(); }
void JsonWriteFields::EndList() { _stack.pop_back(); }

bool JsonWriteFields::BeginStruct(std::string_view name) {
  Json* top = _stack.back();
  // Without a name, the null that BeginItem appended becomes the object in place.
  Json* obj = name.empty() ? top : &(*top)[std::string(name)];
  *obj = Json::object();
  _stack.push_back(obj);
  return true;
}

void JsonWriteFields::EndStruct() { _stack.pop_back(); }

}  // namespace detail
}  // namespace runtime
