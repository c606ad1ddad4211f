#pragma once
// The queue of device objects whose resources died (internal to the render module).
#include <mutex>
#include <vector>

#include "runtime/render/GpuSlot.h"

namespace runtime {

struct GpuRelease {
  GpuSlot slot;
  int kind;  // 0 texture, 1 mesh
};

class GpuReleaseQueue {
public:
  // Never destroyed: textures held in static caches die after everything else at exit.
  static std::mutex& mutex() {
    static auto* m = new std::mutex;
    return *m;
  }
  static std::vector<GpuRelease>& items() {
    static auto* v = new std::vector<GpuRelease>;
    return *v;
  }
};

}  // namespace runtime
