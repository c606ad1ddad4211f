#pragma once
// Scene: owns every GameObject and runs the frame:
//   input -> fixed steps (0.02 s each while time is owed: FixedUpdate, physics step, contact and
//   trigger events) -> Update -> routines -> tweens -> LateUpdate -> draw -> deferred destroys.
// Back ends (physics, drawing, audio, HTTP, tweens) plug in as SceneSystems.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/core/Ref.h"
#include "runtime/routine/RoutineRunner.h"

namespace runtime {

class GameObject;
class Component;
class Object;
class Scene;

class SceneSystem {
public:
  virtual ~SceneSystem() = default;
  virtual void OnInput(Scene&) {}
  // After every component's FixedUpdate of one fixed step (physics steps and sends events here).
  virtual void OnFixedStep(Scene&, float dt) {}
  // After routines, before LateUpdate (tweens run here).
  virtual void OnLateFrame(Scene&, float dt) {}
  virtual void OnDraw(Scene&) {}
  // After the deferred destroys of the frame.
  virtual void OnEndFrame(Scene&) {}
  // True while the system has outside work in flight that a virtual-clock run should wait for
  // (an HTTP exchange); WaitForWork blocks up to `seconds` for it to progress.
  virtual bool HasPendingWork() const { return false; }
  virtual void WaitForWork(double seconds) {}
};

class Scene {
public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene the game runs in. Made current on construction; the previous one comes back when
  // this one is destroyed.
  static Scene& Current();
  static Scene* CurrentOrNull();

  GameObject* CreateGameObject(std::string_view name, GameObject* parent = nullptr);
  std::vector<GameObject*> Roots() const;
  GameObject* Find(std::string_view nameOrPath) const;
  size_t ObjectCount() const { return _objects.size(); }

  // One frame of `dt` seconds of game time. `realtime` is the clock's reading for this frame.
  void RunFrame(float dt, double realtime);
  void RunFrame(float dt) { RunFrame(dt, _lastRealtime + dt); }
  // Runs frames at `fps` for `seconds` of game time (tests).
  void Advance(float seconds, float fps = 60.0f);

  // Application notifications to every component of every live node.
  void SendApplicationPause(bool paused);
  void SendApplicationQuit();
  void SendApplicationFocus(bool focused);

  template <class T, class... Args>
  T& AddSystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *s;
    _systems.push_back(std::move(s));
    return ref;
  }
  template <class T>
  T* GetSystem() const {
    for (auto& s : _systems)
      if (T* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }
  bool HasPendingWork() const;
  void WaitForWork(double seconds);

  RoutineRunner& Routines() { return _routines; }

  // Destroys at the end of the frame (a destroyed car still counts as a child until then).
  void Destroy(Object* object);
  void DestroyImmediate(Object* object);
  // Destroys everything now (used when the scene closes).
  void Clear();
  // True while Clear runs: back ends hold back notifications nobody should act on any more.
  bool IsClosing() const { return _closing; }

  // While held, new components wait to wake until the hold is released (a template's tree wakes
  // only once every node, component and reference of it exists).
  void HoldActivation() { ++_activationHold; }
  void ReleaseActivation();

  // Called by components as they are enabled/disabled (the lifecycle bookkeeping).
  void OnComponentActivated(Component* c);
  void OnComponentAdded(Component* c);

private:
  friend class GameObject;
  friend class Component;
  void RunStarts();
  void CallUpdates(unsigned skipFlag, void (*call)(Component*));
  void FlushDestroys();
  void DestroyNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void ForgetComponent(Component* c);
  void Broadcast(const std::function<void(Component*)>& fn);

  std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> _objects;
  std::vector<GameObject*> _roots;
  std::vector<Component*> _updating;   // components that may want Update/FixedUpdate/LateUpdate
  std::vector<Component*> _startQueue;
  std::vector<Object*> _destroyQueue;
  std::vector<Ref<Component>> _held;
  int _activationHold = 0;
  std::vector<std::unique_ptr<SceneSystem>> _systems;
  RoutineRunner _routines;
  double _fixedAccumulator = 0;
  double _lastRealtime = 0;
  bool _updatingDirty = false;
  bool _closing = false;
  Scene* _previous = nullptr;
  friend class Transform;
};

}  // namespace runtime
