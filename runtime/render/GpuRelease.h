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
  static std::mutex& mutex() {
    static std::mutex m;
    return m;
  }
  static std::vector<GpuRelease>& items() {
    static std::vector<GpuRelease> v;
    return v;
  }
};

}  // namespace runtime
