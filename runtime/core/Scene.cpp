/*
 * Keeps game objects in an owning map and drives their components' lifecycle from one frame loop.
 * A component enters the update list when added, is awoken and enabled once its node is active,
 * then queues for Start, which must come before the update callbacks reach it. Destruction leaves
 * null holes in the update list until the flush near the end of a frame, so a pass can go on by
 * index while components vanish. Scenes nest like a stack through a shared current pointer, so the
 * newest must be destroyed first.
 */
#include "runtime/core/Scene.h"

#include <algorithm>

#include "runtime/core/Component.h"
#include "runtime/core/GameObject.h"
#include "runtime/core/Log.h"
#include "runtime/core/Time.h"
#include "runtime/core/Transform.h"

namespace runtime {
namespace {
Scene* g_current = nullptr;
constexpr int kMaxFixedStepsPerFrame = 10;
}  // namespace

Scene::Scene() : _previous(g_current) {
  g_current = this;
  TimeControl::Reset();
}

Scene::~Scene() {
  // Objects go first, while this scene is still current and its systems exist, so OnDisable and
  // OnDestroy can use both.
  Clear();
  _systems.clear();
  g_current = _previous;
}

Scene& Scene::Current() {
  if (!g_current) {
    Log::Error("no scene is running");
    std::abort();  // a programmer error: every caller runs inside a scene
  }
  return *g_current;
}

Scene* Scene::CurrentOrNull() { return g_current; }

GameObject* Scene::CreateGameObject(std::string_view name, GameObject* parent) {
  auto go = std::unique_ptr<GameObject>(new GameObject(*this, name));
  GameObject* raw = go.get();
  _objects.emplace(raw, std::move(go));
  // Starts as a root because SetParent takes a parentless node out of _roots; passing false keeps
  // the new node's local values under the parent.
  _roots.push_back(raw);
  if (parent) raw->transform().SetParent(&parent->transform(), false);
  return raw;
}

std::vector<GameObject*> Scene::Roots() const { return _roots; }

GameObject* Scene::Find(std::string_view path) const {
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  if (slash != std::string_view::npos) {
    std::string_view rootName = path.substr(0, slash);
    // Roots may share a name, so each match is tried until one holds the rest of the path. Unlike
    // the plain-name search below, this branch also finds inactive nodes.
    for (GameObject* r : _roots)
      if (r->name() == rootName)
        if (Transform* t = r->transform().Find(path.substr(slash + 1))) return &t->gameObject();
    return nullptr;
  }
  // Breadth over roots, depth inside each: the first active node with the name.
  std::vector<GameObject*> stack(_roots.rbegin(), _roots.rend());
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (!g->activeInHierarchy()) continue;
    if (g->name() == path) return g;
    const auto& ch = g->transform().Children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(&(*it)->gameObject());
  }
  return nullptr;
}

void Scene::OnComponentAdded(Component* c) {
  c->_updateSlot = _updating.size();
  _updating.push_back(c);
  if (_activationHold > 0) {
    _held.emplace_back(c);
    return;
  }
  if (c->gameObject().activeInHierarchy()) OnComponentActivated(c);
}

// Holds nest: only the release that brings the count to zero wakes the waiting components. The
// list is swapped out first because waking one may start a new hold and refill it; the Refs skip
// those destroyed meanwhile.
void Scene::ReleaseActivation() {
  if (_activationHold <= 0 || --_activationHold > 0) return;
  std::vector<Ref<Component>> held;
  held.swap(_held);
  for (auto& r : held)
    if (Component* c = r.Get())
      if (c->gameObject().activeInHierarchy()) OnComponentActivated(c);
}

// May be called repeatedly for one component: the flags keep Awake to a single call and the
// component to a single place in the start queue.
void Scene::OnComponentActivated(Component* c) {
  if (c->IsDestroyPending()) return;
  if (_activationHold > 0) {
    _held.emplace_back(c);
    return;
  }
  if (!(c->_flags & Component::kAwoken)) {
    c->_flags |= Component::kAwoken;
    c->Awake();
    if (c->IsDestroyPending() || !c->gameObject().activeInHierarchy()) return;
  }
  if (c->_enabled && !(c->_flags & Component::kEnabledCalled)) {
    c->_flags |= Component::kEnabledCalled;
    c->OnEnable();
  }
  if (c->_enabled && !(c->_flags & (Component::kStarted | Component::kQueuedForStart))) {
    c->_flags |= Component::kQueuedForStart;
    _startQueue.push_back(c);
  }
}

void Scene::RunStarts() {
  // Starts may add components that need starting too: loop until the queue settles.
  while (!_startQueue.empty()) {
    std::vector<Component*> queue;
    queue.swap(_startQueue);
    for (Component* c : queue) {
      if (!c) continue;
      c->_flags &= ~Component::kQueuedForStart;
      if (c->_flags & Component::kStarted) continue;
      if (!c->isActiveAndEnabled() || c->IsDestroyPending()) continue;  // requeued on enable
      c->_flags |= Component::kStarted;
      c->Start();
    }
  }
}

// The count is taken up front, so components added during a pass wait for a later one; indexing
// also survives the reallocation their arrival may cause.
void Scene::CallUpdates(unsigned skipFlag, void (*call)(Component*)) {
  size_t n = _updating.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = _updating[i];
    if (!c || (c->_flags & skipFlag) || !(c->_flags & Component::kStarted)) continue;
    if (!c->_enabled || !c->_gameObject->activeInHierarchy()) continue;
    call(c);
  }
}

void Scene::RunFrame(float dt, double realtime) {
  Time::_frame++;
  Time::_delta = dt;
  Time::_time += dt;
  Time::_realtime = realtime;
  _lastRealtime = realtime;

  for (auto& s : _systems) s->OnInput(*this);
  RunStarts();

  // Leftover time carries over: with 0.02 s steps, a 0.05 s frame runs two and keeps about 0.01 s,
  // so an equal next frame runs three. The 1e-9 margin stops rounding from delaying a step that is
  // due.
  _fixedAccumulator += dt;
  int steps = 0;
  const double fixed = Time::_fixedDelta;
  while (_fixedAccumulator + 1e-9 >= fixed) {
    _fixedAccumulator -= fixed;
    // At most ten steps run: a 1 s frame owes fifty, and the remaining forty are discarded.
    if (++steps > kMaxFixedStepsPerFrame) {
      _fixedAccumulator = 0;  // a long stall: drop owed steps rather than spiral
      break;
    }
    Time::_inFixedStep = true;
    Time::_fixedTime += fixed;
    CallUpdates(Component::kNoFixedUpdate, [](Component* c) { c->FixedUpdate(); });
    for (auto& s : _systems) s->OnFixedStep(*this, static_cast<float>(fixed));
    Time::_inFixedStep = false;
    // Components activated in the step get their Start before this frame's Update. RunFrame has no
    // later call, so those activated from Update on start in the next frame.
    RunStarts();
  }

  CallUpdates(Component::kNoUpdate, [](Component* c) { c->Update(); });
  _routines.Step();
  for (auto& s : _systems) s->OnLateFrame(*this, dt);
  CallUpdates(Component::kNoLateUpdate, [](Component* c) { c->LateUpdate(); });
  for (auto& s : _systems) s->OnDraw(*this);
  FlushDestroys();
  for (auto& s : _systems) s->OnEndFrame(*this);
}

void Scene::Advance(float seconds, float fps) {
  float dt = 1.0f / fps;
  int frames = static_cast<int>(seconds * fps + 0.5f);
  for (int i = 0; i < frames; ++i) RunFrame(dt);
}

bool Scene::HasPendingWork() const {
  for (auto& s : _systems)
    if (s->HasPendingWork()) return true;
  return false;
}

void Scene::WaitForWork(double seconds) {
  for (auto& s : _systems)
    if (s->HasPendingWork()) s->WaitForWork(seconds);
}

// Works on a snapshot of Refs, since a callback may add components or destroy ones still to be
// visited.
void Scene::Broadcast(const std::function<void(Component*)>& fn) {
  std::vector<Ref<Component>> all;
  for (Component* c : _updating)
    if (c) all.emplace_back(c);
  for (auto& r : all)
    if (Component* c = r.Get())
      if (c->isActiveAndEnabled() && !c->IsDestroyPending()) fn(c);
}

void Scene::SendApplicationPause(bool paused) {
  Broadcast([paused](Component* c) { c->OnApplicationPause(paused); });
}
void Scene::SendApplicationQuit() {
  Broadcast([](Component* c) { c->OnApplicationQuit(); });
}
void Scene::SendApplicationFocus(bool focused) {
  Broadcast([focused](Component* c) { c->OnApplicationFocus(focused); });
}

void Scene::Destroy(Object* object) {
  if (!object || object->_destroyPending) return;
  if (dynamic_cast<Transform*>(object)) {
    Log::Error("a Transform cannot be destroyed; destroy its game object");
    return;
  }
  object->_destroyPending = true;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    // Children go with it; mark them so lookups can tell.
    std::vector<Transform*> stack(go->transform().Children());
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      t->gameObject()._destroyPending = true;
      for (auto& c : t->gameObject()._components) c->_destroyPending = true;
      stack.insert(stack.end(), t->Children().begin(), t->Children().end());
    }
    for (auto& c : go->_components) c->_destroyPending = true;
  }
  _destroyQueue.push_back(object);
}

void Scene::DestroyImmediate(Object* object) {
  if (!object) return;
  if (auto* go = dynamic_cast<GameObject*>(object)) {
    if (_objects.count(go)) DestroyNow(go);
  } else if (auto* c = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(c)) {
      Log::Error("a Transform cannot be destroyed; destroy its game object");
      return;
    }
    DestroyComponentNow(c);
  }
}

void Scene::FlushDestroys() {
  while (!_destroyQueue.empty()) {
    std::vector<Ref<Object>> queue;
    // All entries become Refs before anything is destroyed, so an entry deleted along with an
    // earlier one reads null. The outer loop serves Destroy calls made from callbacks.
    for (Object* o : _destroyQueue) queue.emplace_back(o);
    _destroyQueue.clear();
    for (auto& r : queue) {
      Object* o = r.Get();
      if (!o) continue;  // already gone with a parent
      if (auto* go = dynamic_cast<GameObject*>(o))
        DestroyNow(go);
      else if (auto* c = dynamic_cast<Component*>(o))
        DestroyComponentNow(c);
    }
  }
  if (_updatingDirty) {
    // Holes are closed here, outside the update passes, and slots are renumbered because
    // ForgetComponent finds a component by its index: with [A, null, B], B moves from slot 2 to 1.
    _updating.erase(std::remove(_updating.begin(), _updating.end(), nullptr), _updating.end());
    for (size_t i = 0; i < _updating.size(); ++i) _updating[i]->_updateSlot = i;
    _updatingDirty = false;
  }
}

void Scene::ForgetComponent(Component* c) {
  _routines.StopAll(c);
  // The slot replaces a search. SIZE_MAX fails the range test, so forgetting a component again
  // leaves the list alone.
  if (c->_updateSlot < _updating.size() && _updating[c->_updateSlot] == c) {
    _updating[c->_updateSlot] = nullptr;
    _updatingDirty = true;
  }
  c->_updateSlot = SIZE_MAX;
  if (c->_flags & Component::kQueuedForStart)
    for (auto& s : _startQueue)
      if (s == c) s = nullptr;
}

void Scene::DestroyComponentNow(Component* c) {
  c->_destroyPending = true;
  if (c->_flags & Component::kEnabledCalled) {
    c->_flags &= ~Component::kEnabledCalled;
    c->OnDisable();
  }
  if (c->_flags & Component::kAwoken) c->OnDestroy();
  ForgetComponent(c);
  c->_gameObject->RemoveComponentNow(c);
}

void Scene::DestroyNow(GameObject* root) {
  // Collect the tree, root first.
  std::vector<GameObject*> tree;
  // Children are pushed in reverse to be popped in order: A with children B (holding C) and D
  // gives A, B, C, D, later erased as D, C, B, A.
  std::vector<Transform*> stack{&root->transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    tree.push_back(&t->gameObject());
    const auto& ch = t->Children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
  }
  for (GameObject* g : tree) {
    g->_destroyPending = true;
    for (auto& c : g->_components) c->_destroyPending = true;
  }
  // Separate passes: the whole tree is disabled before the first OnDestroy, and this function
  // erases no node until these callbacks have run.
  for (GameObject* g : tree)
    for (auto& c : g->_components)
      if (c->_flags & Component::kEnabledCalled) {
        c->_flags &= ~Component::kEnabledCalled;
        c->OnDisable();
      }
  for (GameObject* g : tree)
    for (auto& c : g->_components)
      if ((c->_flags & Component::kAwoken) && c.get() != &g->transform()) c->OnDestroy();
  // Detach the root now; the children go with it.
  Transform& rt = root->transform();
  if (rt.parent()) {
    auto& siblings = rt.parent()->_children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &rt), siblings.end());
    rt._parent = nullptr;
  } else {
    _roots.erase(std::remove(_roots.begin(), _roots.end(), root), _roots.end());
  }
  for (GameObject* g : tree) {
    for (auto& c : g->_components) ForgetComponent(c.get());
  }
  _updatingDirty = true;
  // Children before parents, so no node outlives the one it hangs from.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) _objects.erase(*it);
}

void Scene::Clear() {
  _closing = true;
  _destroyQueue.clear();
  // DestroyNow edits _roots, so a copy is walked; the lookup skips a root that a callback has
  // already destroyed.
  std::vector<GameObject*> roots = _roots;
  for (GameObject* r : roots)
    if (_objects.count(r)) DestroyNow(r);
  _routines.Clear();
  _updating.clear();
  _startQueue.clear();
  _updatingDirty = false;
  _closing = false;
}

}  // namespace runtime
