#pragma once
// Owns every running routine, resumes them once per frame in the order they were started, and
// drops those whose host component is gone.
#include <vector>

#include "runtime/core/Ref.h"
#include "runtime/routine/Routine.h"

namespace runtime {

class Component;

class RoutineRunner {
public:
  RoutineRunner() = default;
  ~RoutineRunner();
  RoutineRunner(const RoutineRunner&) = delete;
  RoutineRunner& operator=(const RoutineRunner&) = delete;

  // Runs the routine at once up to its first wait, then keeps it until it ends.
  RoutineId Start(Routine routine, Component* host);
  void Stop(RoutineId id);
  void StopAll(const Component* host);
  bool IsRunning(RoutineId id) const;

  // One pass: resumes every routine whose wait has ended. Routines started during the pass wait
  // for the next one.
  void Step();
  size_t Count() const;
  void Clear();

  // The runner of the routine being resumed (a child routine joins its parent's runner and host).
  static RoutineRunner* Current();

private:
  struct Entry {
    Routine::Handle handle;
    Ref<Component> host;
    RoutineId id;
    const Component* hostRaw = nullptr;
    bool alive = true;
  };
  friend struct Routine::promise_type;
  void Adopt(Routine::Handle child);
  void Resume(Entry& e);
  static bool Ready(const Routine::promise_type& p);
  void Sweep();

  std::vector<Entry> _entries;
  uint64_t _nextId = 1;
  bool _needsSweep = false;
  Entry* _running = nullptr;
  size_t _runningIndex = 0;
};

}  // namespace runtime
