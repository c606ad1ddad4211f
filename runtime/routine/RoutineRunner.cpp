/*
 * Owns the frames of started routines and resumes those whose wait is over. Start runs a routine
 * up to its first wait, Step makes one pass over the entries, and an awaited child gets its own
 * entry. Stopping only marks entries; Sweep destroys the frames once this runner is no longer the
 * current one.
 */
#include "runtime/routine/RoutineRunner.h"

#include <algorithm>

#include "runtime/core/Component.h"
#include "runtime/core/Time.h"

namespace runtime {
namespace {
RoutineRunner* g_current = nullptr;

// Restores the previous runner, not null, because resumes nest: a running routine can start
// another.
struct CurrentScope {
  RoutineRunner* previous;
  explicit CurrentScope(RoutineRunner* r) : previous(g_current) { g_current = r; }
  ~CurrentScope() { g_current = previous; }
};
}  // namespace

RoutineRunner* RoutineRunner::Current() { return g_current; }

RoutineRunner::~RoutineRunner() { Clear(); }

void RoutineRunner::Clear() {
  for (auto& e : _entries)
    if (e.handle) e.handle.destroy();
  _entries.clear();
}

// An empty routine gives the zero id. The routine may already have finished when its id is
// returned.
RoutineId RoutineRunner::Start(Routine routine, Component* host) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  RoutineId id{_nextId++};
  _entries.push_back(Entry{h, Ref<Component>(host), id, host, true});
  Resume(_entries.back());
  // The entry may have moved while the routine ran (it could start others).
  return id;
}

void RoutineRunner::Adopt(Routine::Handle child) {
  // A child inherits the host of the routine that awaits it.
  const Entry& parent = _entries[_runningIndex];
  _entries.push_back(Entry{child, parent.host, RoutineId{_nextId++}, parent.hostRaw, true});
}

void RoutineRunner::Resume(Entry& e) {
  // Index and handle are taken before the resume, because the routine may add entries and move the
  // vector, leaving e dangling.
  size_t index = static_cast<size_t>(&e - _entries.data());
  CurrentScope scope(this);
  size_t previousIndex = _runningIndex;
  _runningIndex = index;
  Routine::Handle h = e.handle;
  h.resume();
  _runningIndex = previousIndex;
  if (h.done() || h.promise().done) _needsSweep = true;
}

// The comparison is strict, so a wait begun in frame 10 ends in frame 11 at the earliest, even for
// zero seconds. Child is never ready here, since the child's end resumes the parent directly.
bool RoutineRunner::Ready(const Routine::promise_type& p) {
  switch (p.wait) {
    case Routine::Wait::None: return true;
    case Routine::Wait::NextFrame: return Time::frameCount() > p.suspendFrame;
    case Routine::Wait::Seconds:
      return Time::frameCount() > p.suspendFrame && Time::timeAsDouble() >= p.resumeAt;
    case Routine::Wait::Until:
      return Time::frameCount() > p.suspendFrame && (!p.predicate || p.predicate());
    case Routine::Wait::Given: return Time::frameCount() > p.suspendFrame && p.given && *p.given;
    case Routine::Wait::Child: return false;
  }
  return false;
}

void RoutineRunner::Step() {
  // Entries added during the pass lie beyond count and wait for the next Step.
  size_t count = _entries.size();
  for (size_t i = 0; i < count; ++i) {
    if (!_entries[i].alive) continue;
    if (!_entries[i].host) {
      _entries[i].alive = false;
      _needsSweep = true;
      continue;
    }
    Routine::Handle h = _entries[i].handle;
    if (h.done() || h.promise().done) {
      _needsSweep = true;
      continue;
    }
    if (!Ready(h.promise())) continue;
    Resume(_entries[i]);
  }
  if (_needsSweep) Sweep();
}

void RoutineRunner::Sweep() {
  _needsSweep = false;
  if (g_current == this) {
    // Never destroy frames while one of them is running; the next Step sweeps.
    _needsSweep = true;
    return;
  }
  // The stable partition keeps the survivors in starting order, which is the order Step resumes
  // them in.
  for (auto& e : _entries) {
    if (!e.host) e.alive = false;
    if (e.handle && (e.handle.done() || e.handle.promise().done)) e.alive = false;
  }
  // A frame awaiting a child that is being dropped can never resume: drop both together.
  auto it = std::stable_partition(_entries.begin(), _entries.end(),
                                  [](const Entry& e) { return e.alive; });
  for (auto d = it; d != _entries.end(); ++d)
    if (d->handle) d->handle.destroy();
  _entries.erase(it, _entries.end());
}

void RoutineRunner::Stop(RoutineId id) {
  if (!id) return;
  for (auto& e : _entries) {
    if (e.id == id) {
      e.alive = false;
      // Children of a stopped routine stop with it.
      for (auto& c : _entries)
        if (c.alive && c.handle.promise().parent == e.handle) c.alive = false;
      _needsSweep = true;
    }
  }
  // Inside a running routine the sweep is left to a later Step, so a routine can stop itself and
  // still run on to its next wait.
  if (_needsSweep && g_current != this) Sweep();
}

// The raw pointer is only compared, never followed. Adopted children carry the same one, so they
// stop too.
void RoutineRunner::StopAll(const Component* host) {
  for (auto& e : _entries)
    if (e.hostRaw == host) {
      e.alive = false;
      _needsSweep = true;
    }
  if (_needsSweep && g_current != this) Sweep();
}

bool RoutineRunner::IsRunning(RoutineId id) const {
  for (const auto& e : _entries)
    if (e.id == id) return e.alive && !(e.handle.done() || e.handle.promise().done);
  return false;
}

// Awaited children count separately, and a finished routine counts until it is swept.
size_t RoutineRunner::Count() const {
  size_t n = 0;
  for (const auto& e : _entries) n += e.alive ? 1 : 0;
  return n;
}

}  // namespace runtime
