#pragma once
// The OpenGL drawing back end: GL 3.3 core or OpenGL ES 3 (the same shaders), functions loaded
// through the window's loader. Meshes with the same mesh and texture draw in one instanced call;
// quads (labels, particles, UI) stream through one buffer in batches; texts are rasterised once
// into an atlas and reused while they show.
#include <memory>

#include <glm/vec2.hpp>

#include "runtime/render/RenderDevice.h"

namespace runtime {

using GlLoader = void* (*)(const char* name);

class GlDeviceImpl;

class GlDevice final : public RenderDevice {
public:
  // None (with the reason in *error) when the functions or shaders are not there.
  static std::unique_ptr<GlDevice> Create(GlLoader loader, bool gles, std::string* error);
  ~GlDevice() override;

  const char* Name() const override { return "opengl"; }
  bool WantsDrawList() const override { return true; }
  void Render(const DrawList& list) override;
  bool ReadPixels(ImageRgba& out) override;
  void Present() override;

  // The window around the game view: its size and where the view sits in it (letterbox bars).
  void SetWindow(glm::ivec2 windowSize, glm::ivec2 viewOrigin);
  // What shows the frame (the window's buffer swap).
  void SetPresent(void (*present)(void*), void* context);

private:
  GlDevice();
  std::unique_ptr<GlDeviceImpl> _impl;
};

}  // namespace runtime
