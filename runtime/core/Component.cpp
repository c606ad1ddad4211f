/*
 * Connects a component to its node and scene: enabling goes through the scene's activation,
 * routines through the scene's routine list, and the type name comes from the registry on first
 * use.
 */
#include "runtime/core/Component.h"

#include "runtime/core/ComponentRegistry.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Scene.h"
#include "runtime/core/Transform.h"

namespace runtime {

Component::~Component() = default;

Transform& Component::transform() const { return _gameObject->transform(); }

std::string_view Component::TypeName() const {
  // A component added by C++ type has no _type until this lookup; an unregistered one is looked up
  // again each time.
  if (!_type) {
    auto* self = const_cast<Component*>(this);
    self->_type = ComponentRegistry::TypeOf(this);
  }
  return _type ? std::string_view(_type->name) : std::string_view();
}

bool Component::isActiveAndEnabled() const {
  return _enabled && _gameObject && _gameObject->activeInHierarchy();
}

void Component::SetEnabled(bool on) {
  if (_enabled == on) return;
  _enabled = on;
  if (!_gameObject || !_gameObject->activeInHierarchy() || IsDestroyPending()) return;
  if (on) {
    _gameObject->scene().OnComponentActivated(this);
  } else if (_flags & kEnabledCalled) {
    // Cleared before the hook, so deactivating the node inside OnDisable does not run it again.
    _flags &= ~kEnabledCalled;
    OnDisable();
  }
}

RoutineId Component::StartRoutine(Routine routine) {
  return _gameObject->scene().Routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineId id) { _gameObject->scene().Routines().Stop(id); }

void Component::StopAllRoutines() { _gameObject->scene().Routines().StopAll(this); }

}  // namespace runtime
