#pragma once
// GameObject: a named scene node with one Transform, a layer, an active flag and components.
// The Scene owns every GameObject; a GameObject owns its components.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "runtime/core/Object.h"

namespace runtime {

class Component;
class Transform;
class Scene;

class GameObject final : public Object {
public:
  // Makes a new root node in the current scene.
  static GameObject* Create(std::string_view name = "GameObject");
  // The first active node with this name anywhere in the scene, or a "a/b" path from a root.
  static GameObject* Find(std::string_view nameOrPath);

  ~GameObject() override;

  const std::string& name() const { return _name; }
  void SetName(std::string_view name) { _name = name; }
  Transform& transform() const { return *_transform; }
  Scene& scene() const { return *_scene; }

  bool activeSelf() const { return _activeSelf; }
  bool activeInHierarchy() const { return _activeInHierarchy; }
  void SetActive(bool active);

  int layer() const { return _layer; }
  void SetLayer(int layer);

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  // Adds a component by its registered class name; none when the name is unknown.
  Component* AddComponentByName(std::string_view typeName);

  // The first component that is a T. The answer per type is remembered until a component is
  // added or removed, since the UI asks the same nodes the same questions every frame.
  template <class T>
  T* GetComponent() const {
    const std::type_info* type = &typeid(T);
    for (const Lookup& l : _lookups)
      if (l.type == type) return static_cast<T*>(l.found);
    T* hit = nullptr;
    for (auto& c : _components)
      if ((hit = dynamic_cast<T*>(c.get()))) break;
    _lookups.push_back({type, hit});
    return hit;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : _components)
      if (T* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth-first, this node first; inactive nodes are skipped unless includeInactive.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& Components() const { return _components; }

private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  GameObject(Scene& scene, std::string_view name);
  void Attach(std::unique_ptr<Component> component);
  void UpdateActiveInHierarchy(bool parentActive);
  void RemoveComponentNow(Component* component);
  // Returns the match as the T the template asked for (MatchType casts once, so the
  // static_cast in the templates is exact even with multiple inheritance).
  template <class T>
  static void* MatchType(Component* c) {
    return dynamic_cast<T*>(c);
  }
  using Matcher = void* (*)(Component*);
  void* FindInTree(Matcher match, bool includeInactive, bool upwards) const;
  void CollectInTree(Matcher match, bool includeInactive, std::vector<Component*>& out) const;

  struct Lookup {
    const std::type_info* type;
    void* found;  // the T* GetComponent<T> answered, as void*
  };

  Scene* _scene;
  std::string _name;
  mutable std::vector<Lookup> _lookups;
  Transform* _transform = nullptr;
  std::vector<std::unique_ptr<Component>> _components;
  int _layer = 0;
  bool _activeSelf = true;
  bool _activeInHierarchy = true;
};

}  // namespace runtime

namespace runtime {

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  return static_cast<T*>(FindInTree(&MatchType<T>, includeInactive, false));
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<Component*> found;
  CollectInTree(&MatchType<T>, includeInactive, found);
  std::vector<T*> out;
  out.reserve(found.size());
  for (Component* c : found) out.push_back(dynamic_cast<T*>(c));
  return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
  return static_cast<T*>(FindInTree(&MatchType<T>, true, true));
}

}  // namespace runtime
