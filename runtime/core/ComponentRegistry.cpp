/*
 * Keeps a record per registered class name and finds it by name, for content, or by exact runtime
 * class, for live components. The vector owns the records and both maps point to them. Since each
 * record is a separate allocation, a pointer handed out stays valid as the registry grows.
 */
#include "runtime/core/ComponentRegistry.h"

#include <algorithm>
#include <unordered_map>

#include "runtime/core/Component.h"
#include "runtime/core/Transform.h"

namespace runtime {
namespace {
struct Registry {
  std::vector<std::unique_ptr<ComponentTypeInfo>> infos;
  std::unordered_map<std::string, ComponentTypeInfo*> byName;
  std::unordered_map<std::type_index, ComponentTypeInfo*> byType;
};
Registry& Get() {
  static Registry r;
  return r;
}
}  // namespace

void ComponentRegistry::Register(ComponentTypeInfo info) {
  Registry& r = Get();
  auto it = r.byName.find(info.name);
  // Overwriting the record in place keeps earlier pointers to it valid, such as the _type a
  // component has cached.
  if (it != r.byName.end()) {
    *it->second = std::move(info);  // re-registration replaces (idempotent start-up calls)
    r.byType[it->second->type] = it->second;
    return;
  }
  r.infos.push_back(std::make_unique<ComponentTypeInfo>(std::move(info)));
  ComponentTypeInfo* p = r.infos.back().get();
  r.byName[p->name] = p;
  r.byType[p->type] = p;
}

const ComponentTypeInfo* ComponentRegistry::Find(std::string_view name) {
  Registry& r = Get();
  auto it = r.byName.find(std::string(name));
  return it == r.byName.end() ? nullptr : it->second;
}

const ComponentTypeInfo* ComponentRegistry::TypeOf(const Component* c) {
  if (!c) return nullptr;
  Registry& r = Get();
  // typeid of the dereferenced object gives its most derived class, so an unregistered subclass of
  // a registered component yields null.
  auto it = r.byType.find(std::type_index(typeid(*c)));
  return it == r.byType.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> out;
  for (auto& i : Get().infos) out.push_back(i->name);
  std::sort(out.begin(), out.end());
  return out;
}

void RegisterCoreComponents() { RegisterComponent<Transform>("Transform"); }

}  // namespace runtime
