#pragma once
// Components are registered by class name so content can name them:
//   runtime::RegisterComponent<MyComponent>("MyComponent");
// Each module has one Register...Components() function that its users call at start-up.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace runtime {

class Component;

struct ComponentTypeInfo {
  std::string name;
  std::function<std::unique_ptr<Component>()> create;
  std::type_index type = typeid(void);
};

class ComponentRegistry {
public:
  static void Register(ComponentTypeInfo info);
  static const ComponentTypeInfo* Find(std::string_view name);
  // The registered type of a live component (its exact class), or none.
  static const ComponentTypeInfo* TypeOf(const Component* c);
  static std::vector<std::string> Names();
};

template <class T>
void RegisterComponent(std::string_view name) {
  ComponentRegistry::Register(ComponentTypeInfo{
      std::string(name), [] { return std::unique_ptr<Component>(std::make_unique<T>()); },
      std::type_index(typeid(T))});
}

// The runtime core's own components (Transform).
void RegisterCoreComponents();

}  // namespace runtime
