#pragma once
// Fields: the one visitor a component's Reflect(Fields&) names its fields to. The same Reflect
// reads a component from content JSON, copies it (remapping references inside a copied tree) and
// dumps it for debugging.
//
//   void Reflect(runtime::Fields& f) override {
//     f("speed", speed);            // numbers, bool, strings, glm vectors/quats, enums
//     f("target", target);          // Ref<GameObject>, Ref<Transform>, Ref<AnyComponent>
//     f("spawnPoints", points);     // std::vector of any of the above
//     f.Struct("tuning", tuning);   // a nested struct with its own Reflect(Fields&)
//   }
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "runtime/core/Ref.h"

namespace runtime {

class GameObject;
class Component;

// Type-erased access to one Ref<T> slot, so a visitor can read and set it without knowing T.
class RefSlot {
public:
  virtual ~RefSlot() = default;
  virtual Object* Get() const = 0;
  // Sets the slot from a node: the node itself, its transform, or its first component of the
  // slot's type. False (slot left unchanged) when the node has nothing of that type.
  virtual bool SetFromNode(GameObject* node) = 0;
  // Sets the slot to exactly this object when it has the slot's type.
  virtual bool SetObject(Object* object) = 0;
  virtual void Clear() = 0;
};

class Fields {
public:
  virtual ~Fields() = default;

  // The primitive hooks every visitor implements. An empty name addresses the current list item.
  virtual void Value(std::string_view name, bool& v) = 0;
  virtual void Value(std::string_view name, int32_t& v) = 0;
  virtual void Value(std::string_view name, int64_t& v) = 0;
  virtual void Value(std::string_view name, float& v) = 0;
  virtual void Value(std::string_view name, double& v) = 0;
  virtual void Value(std::string_view name, std::string& v) = 0;
  virtual void Value(std::string_view name, glm::vec2& v) = 0;
  virtual void Value(std::string_view name, glm::vec3& v) = 0;
  virtual void Value(std::string_view name, glm::vec4& v) = 0;
  virtual void Value(std::string_view name, glm::quat& v) = 0;
  virtual void Reference(std::string_view name, RefSlot& slot) = 0;

  // Lists: BeginList returns the number of items to visit (a reader: the stored count; a writer:
  // `current`); the caller resizes, then visits each item between BeginItem/EndItem.
  virtual size_t BeginList(std::string_view name, size_t current) = 0;
  virtual void BeginItem(size_t index) = 0;
  virtual void EndItem() = 0;
  virtual void EndList() = 0;
  // Nested structs: false when a reader has nothing under that name (the struct keeps defaults).
  virtual bool BeginStruct(std::string_view name) = 0;
  virtual void EndStruct() = 0;

  virtual bool IsReading() const = 0;

  template <class T>
  void operator()(std::string_view name, T& v) {
    Field(name, v);
  }

  template <class T>
  void Struct(std::string_view name, T& v) {
    if (BeginStruct(name)) {
      v.Reflect(*this);
      EndStruct();
    }
  }

private:
  template <class T>
  class TypedRefSlot;

  void Field(std::string_view n, bool& v) { Value(n, v); }
  void Field(std::string_view n, int32_t& v) { Value(n, v); }
  void Field(std::string_view n, int64_t& v) { Value(n, v); }
  void Field(std::string_view n, float& v) { Value(n, v); }
  void Field(std::string_view n, double& v) { Value(n, v); }
  void Field(std::string_view n, std::string& v) { Value(n, v); }
  void Field(std::string_view n, glm::vec2& v) { Value(n, v); }
  void Field(std::string_view n, glm::vec3& v) { Value(n, v); }
  void Field(std::string_view n, glm::vec4& v) { Value(n, v); }
  void Field(std::string_view n, glm::quat& v) { Value(n, v); }

  template <class E>
    requires std::is_enum_v<E>
  void Field(std::string_view n, E& v) {
    int32_t i = static_cast<int32_t>(v);
    Value(n, i);
    v = static_cast<E>(i);
  }

  template <class T>
  void Field(std::string_view n, Ref<T>& r);

  template <class T>
  void Field(std::string_view n, std::vector<T>& list) {
    size_t count = BeginList(n, list.size());
    if (IsReading()) list.resize(count);
    for (size_t i = 0; i < count && i < list.size(); ++i) {
      BeginItem(i);
      if constexpr (requires(T& t, Fields& f) { t.Reflect(f); }) {
        list[i].Reflect(*this);
      } else {
        Field(std::string_view{}, list[i]);
      }
      EndItem();
    }
    EndList();
  }
};

namespace detail {
Object* SlotFromNode(GameObject* node, bool (*accepts)(Object*), bool wantsNode);
}

template <class T>
class Fields::TypedRefSlot final : public RefSlot {
public:
  explicit TypedRefSlot(Ref<T>& ref) : _ref(ref) {}
  Object* Get() const override { return const_cast<Object*>(_ref.AsObject()); }
  bool SetFromNode(GameObject* node) override {
    Object* o = detail::SlotFromNode(node, &Accepts, std::is_same_v<T, GameObject>);
    return o ? SetObject(o) : false;
  }
  bool SetObject(Object* object) override {
    if (T* typed = dynamic_cast<T*>(object)) {
      _ref = Ref<T>(typed);
      return true;
    }
    return false;
  }
  void Clear() override { _ref.Reset(); }

private:
  static bool Accepts(Object* o) { return dynamic_cast<T*>(o) != nullptr; }
  Ref<T>& _ref;
};

template <class T>
void Fields::Field(std::string_view n, Ref<T>& r) {
  TypedRefSlot<T> slot(r);
  Reference(n, slot);
}

}  // namespace runtime
