#pragma once
// Component: behaviour attached to a GameObject. Override the hooks you need; the scene calls
// them in this order: Awake (once, when the node is first active), OnEnable, Start (once, before
// the first FixedUpdate/Update), then per frame FixedUpdate (per fixed step), Update, LateUpdate;
// OnDisable when deactivated or disabled; OnDestroy when destroyed.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/core/Object.h"
#include "runtime/core/Ref.h"
#include "runtime/routine/Routine.h"

namespace runtime {

class GameObject;
class Transform;
class Fields;
class Collider;
struct Collision;

class Component : public Object {
public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *_gameObject; }
  Transform& transform() const;

  // Registered class name (what content writes as "type"); "" for unregistered components.
  std::string_view TypeName() const;

  // Components can be switched off on their own; Transform ignores it (a switched-off collider
  // or rigid body leaves the physics world).
  bool enabled() const { return _enabled; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  // Names every stored field once: loading, copying and dumping all go through it.
  virtual void Reflect(Fields& fields) {}

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() { _flags |= kNoUpdate; }
  virtual void FixedUpdate() { _flags |= kNoFixedUpdate; }
  virtual void LateUpdate() { _flags |= kNoLateUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Physics notifications (sent by the physics module).
  virtual void OnCollisionEnter(const Collision& collision) {}
  virtual void OnCollisionExit(const Collision& collision) {}
  virtual void OnTriggerEnter(Collider& other) {}
  virtual void OnTriggerExit(Collider& other) {}

  // Application notifications (pause/resume and quit from the host or the native SDK).
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}
  virtual void OnApplicationFocus(bool focused) {}

  // Routines hosted on this component stop when it is destroyed.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();

  template <class T>
  T* GetComponent() const;

protected:
  // For components whose state the renderer or physics reads: bumped on every field write.
  friend class GameObject;
  friend class Scene;
  enum Flags : unsigned {
    kNoUpdate = 1u,
    kNoFixedUpdate = 2u,
    kNoLateUpdate = 4u,
    kAwoken = 8u,
    kStarted = 16u,
    kEnabledCalled = 32u,  // OnEnable ran and OnDisable has not yet
    kQueuedForStart = 64u,
  };
  unsigned _flags = 0;

private:
  GameObject* _gameObject = nullptr;
  bool _enabled = true;
  size_t _updateSlot = SIZE_MAX;  // index in the scene's update list
  const struct ComponentTypeInfo* _type = nullptr;
};

}  // namespace runtime

#include "runtime/core/GameObject.h"

namespace runtime {
template <class T>
T* Component::GetComponent() const {
  return _gameObject->GetComponent<T>();
}
}  // namespace runtime
