#pragma once
// Fields visitors over nlohmann JSON, shared by templates, copies and dumps. Internal to the core
// (it pulls in nlohmann): include only from .cpp files.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "runtime/core/Fields.h"

namespace runtime::detail {

using Json = nlohmann::json;

// Reads fields from a JSON object. References go through `resolveRef`, which sets the slot and
// returns false (with a reason) when the reference cannot be resolved.
class JsonReadFields final : public Fields {
public:
  using RefResolver = std::function<bool(const Json& value, RefSlot& slot, std::string& why)>;
  JsonReadFields(const Json& object, RefResolver resolveRef);

  void Value(std::string_view name, bool& v) override;
  void Value(std::string_view name, int32_t& v) override;
  void Value(std::string_view name, int64_t& v) override;
  void Value(std::string_view name, float& v) override;
  void Value(std::string_view name, double& v) override;
  void Value(std::string_view name, std::string& v) override;
  void Value(std::string_view name, glm::vec2& v) override;
  void Value(std::string_view name, glm::vec3& v) override;
  void Value(std::string_view name, glm::vec4& v) override;
  void Value(std::string_view name, glm::quat& v) override;
  void Reference(std::string_view name, RefSlot& slot) override;
  size_t BeginList(std::string_view name, size_t current) override;
  void BeginItem(size_t index) override;
  void EndItem() override;
  void EndList() override;
  bool BeginStruct(std::string_view name) override;
  void EndStruct() override;
  bool IsReading() const override { return true; }

  // The first problem met ("field 'x': expected a number"), empty when none.
  const std::string& Error() const { return _error; }
  // Keys of the top-level object that no field claimed (besides "type").
  std::vector<std::string> UnusedKeys() const;

private:
  const Json* Lookup(std::string_view name);
  void Fail(std::string_view name, std::string_view what);
  template <int N>
  bool ReadFloats(const Json& j, float* out);

  std::vector<const Json*> _stack;
  std::vector<std::string> _path;
  std::vector<std::string> _used;
  RefResolver _resolve;
  std::string _error;
};

// Writes fields into a JSON object. References go through `writeRef`.
class JsonWriteFields final : public Fields {
public:
  using RefWriter = std::function<Json(Object* target)>;
  JsonWriteFields(Json& out, RefWriter writeRef);

  void Value(std::string_view name, bool& v) override { Put(name, v); }
  void Value(std::string_view name, int32_t& v) override { Put(name, v); }
  void Value(std::string_view name, int64_t& v) override { Put(name, v); }
  void Value(std::string_view name, float& v) override { Put(name, v); }
  void Value(std::string_view name, double& v) override { Put(name, v); }
  void Value(std::string_view name, std::string& v) override { Put(name, v); }
  void Value(std::string_view name, glm::vec2& v) override { Put(name, Json::array({v.x, v.y})); }
  void Value(std::string_view name, glm::vec3& v) override {
    Put(name, Json::array({v.x, v.y, v.z}));
  }
  void Value(std::string_view name, glm::vec4& v) override {
    Put(name, Json::array({v.x, v.y, v.z, v.w}));
  }
  void Value(std::string_view name, glm::quat& v) override {
    Put(name, Json::array({v.x, v.y, v.z, v.w}));
  }
  void Reference(std::string_view name, RefSlot& slot) override { Put(name, _writeRef(slot.Get())); }
  size_t BeginList(std::string_view name, size_t current) override;
  void BeginItem(size_t index) override;
  void EndItem() override;
  void EndList() override;
  bool BeginStruct(std::string_view name) override;
  void EndStruct() override;
  bool IsReading() const override { return false; }

private:
  void Put(std::string_view name, Json value);
  std::vector<Json*> _stack;
  RefWriter _writeRef;
};

}  // namespace runtime::detail
