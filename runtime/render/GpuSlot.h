#pragma once
// Where a drawing back end keeps its copy of a texture or mesh. Owned by the resource, filled by
// the device; a slot from another (older) device is ignored and uploaded again.
#include <cstdint>

namespace runtime {

struct GpuSlot {
  uint32_t id = 0;        // the device's object name
  uint32_t id2 = 0;       // a second object (index buffer, vertex array)
  uint32_t device = 0;    // which device generation made it (0: none)
  uint64_t version = 0;   // the resource version that was uploaded
};

// Device objects of resources that died; the device that made them deletes them at its next frame.
void QueueGpuRelease(const GpuSlot& slot, int kind);

}  // namespace runtime
