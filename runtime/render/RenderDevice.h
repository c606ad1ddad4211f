#pragma once
// RenderDevice: a drawing back end. The render system hands it one DrawList a frame. The null
// device keeps nothing on screen and is what headless runs and tests use; the OpenGL device draws
// into the window.
#include <cstdint>

#include "runtime/render/ImageIO.h"

namespace runtime {

struct DrawList;

class RenderDevice {
public:
  virtual ~RenderDevice() = default;
  virtual const char* Name() const = 0;
  // False for a device that draws nothing (the list is then not built at all).
  virtual bool WantsDrawList() const = 0;
  virtual void Render(const DrawList& list) = 0;
  // The frame just drawn (rows top to bottom); false when the device has no pixels.
  virtual bool ReadPixels(ImageRgba& out) { return false; }
  // Shows the frame (swaps buffers).
  virtual void Present() {}
};

class NullRenderDevice final : public RenderDevice {
public:
  const char* Name() const override { return "null"; }
  bool WantsDrawList() const override { return false; }
  void Render(const DrawList&) override { ++frames; }
  int64_t frames = 0;
};

}  // namespace runtime
