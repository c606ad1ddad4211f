/*
 * Hands a dead resource's object names to a mutex-guarded list.
 */
#include "runtime/render/GpuSlot.h"

#include "runtime/render/GpuRelease.h"

namespace runtime {

void QueueGpuRelease(const GpuSlot& slot, int kind) {
  // Slots no device filled, or with both names 0, leave nothing to delete.
  if (slot.device == 0 || (slot.id == 0 && slot.id2 == 0)) return;
  std::lock_guard lock(GpuReleaseQueue::mutex());
  GpuReleaseQueue::items().push_back({slot, kind});
}

}  // namespace runtime
