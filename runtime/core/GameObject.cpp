/*
 * Builds nodes, attaches components, carries the active state down the tree and searches the tree
 * for components. A node's effective state is its own flag combined with its parent's; when it
 * changes, components either get OnDisable directly or are handed to the scene for activation.
 * Attaching or removing a component clears the answers GetComponent has remembered.
 */
#include "runtime/core/GameObject.h"

#include "runtime/core/ComponentRegistry.h"
#include "runtime/core/Component.h"
#include "runtime/core/Log.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Transform.h"

namespace runtime {

GameObject::GameObject(Scene& scene, std::string_view name) : _scene(&scene), _name(name) {
  auto t = std::make_unique<Transform>();
  _transform = t.get();
  t->_gameObject = this;
  // The Transform bypasses Attach, so the scene is not told of it, and its flags mark it as
  // already awoken and started with no per-frame hooks.
  t->_flags |= Component::kNoUpdate | Component::kNoFixedUpdate | Component::kNoLateUpdate |
               Component::kAwoken | Component::kStarted;
  _components.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string_view name) {
  return Scene::Current().CreateGameObject(name);
}

GameObject* GameObject::Find(std::string_view nameOrPath) { return Scene::Current().Find(nameOrPath); }

void GameObject::Attach(std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->_gameObject = this;
  _components.push_back(std::move(component));
  // A remembered miss would hide the new component. Cleared before the scene is told, so lookups
  // made during that call get fresh answers.
  _lookups.clear();
  _scene->OnComponentAdded(c);
}

Component* GameObject::AddComponentByName(std::string_view typeName) {
  const ComponentTypeInfo* info = ComponentRegistry::Find(typeName);
  if (!info) {
    Log::Error("unknown component type: " + std::string(typeName));
    return nullptr;
  }
  if (typeName == "Transform") return _transform;
  auto c = info->create();
  c->_type = info;
  Component* raw = c.get();
  Attach(std::move(c));
  return raw;
}

void GameObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  _activeSelf = active;
  Transform* parent = _transform->parent();
  // A root counts as having an active parent. Below an inactive parent, SetActive(true) only
  // stores the flag.
  UpdateActiveInHierarchy(parent ? parent->gameObject().activeInHierarchy() : true);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
  bool now = parentActive && _activeSelf;
  if (now == _activeInHierarchy) return;
  _activeInHierarchy = now;
  if (!now) {
    // Children first go dark, then this node, as the hierarchy switches off top-down.
    for (auto& c : _components) {
      // The flag limits OnDisable to components whose OnEnable ran, and clearing it first prevents
      // a second call from within the hook.
      if (c->_flags & Component::kEnabledCalled) {
        c->_flags &= ~Component::kEnabledCalled;
        c->OnDisable();
      }
    }
  } else {
    // The count is taken first since components added by a hook are reported to the scene by
    // Attach; the second bound covers removals.
    size_t n = _components.size();
    for (size_t i = 0; i < n && i < _components.size(); ++i)
      if (!_components[i]->IsDestroyPending()) _scene->OnComponentActivated(_components[i].get());
  }
  // Copy: hooks may reparent children while we walk them.
  std::vector<Transform*> children = _transform->Children();
  for (Transform* child : children)
    if (child->parent() == _transform) child->gameObject().UpdateActiveInHierarchy(now);
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer >= 32) {
    Log::Error("layer out of range: " + std::to_string(layer));
    return;
  }
  _layer = layer;
}

void GameObject::RemoveComponentNow(Component* component) {
  for (auto it = _components.begin(); it != _components.end(); ++it) {
    if (it->get() == component) {
      _components.erase(it);
      _lookups.clear();
      return;
    }
  }
}

void* GameObject::FindInTree(Matcher match, bool includeInactive, bool upwards) const {
  if (upwards) {
    for (const Transform* t = _transform; t; t = t->parent()) {
      for (auto& c : t->gameObject()._components)
        if (void* p = match(c.get())) return p;
    }
    return nullptr;
  }
  if (!includeInactive && !_activeInHierarchy) return nullptr;
  for (auto& c : _components)
    if (void* p = match(c.get())) return p;
  for (Transform* child : _transform->Children())
    if (void* p = child->gameObject().FindInTree(match, includeInactive, false)) return p;
  return nullptr;
}

void GameObject::CollectInTree(Matcher match, bool includeInactive,
                               std::vector<Component*>& out) const {
  // An inactive node ends the search of its subtree, as nothing below it can be active.
  if (!includeInactive && !_activeInHierarchy) return;
  for (auto& c : _components)
    if (match(c.get())) out.push_back(c.get());
  for (Transform* child : _transform->Children())
    child->gameObject().CollectInTree(match, includeInactive, out);
}

}  // namespace runtime
