#pragma once
// The OpenGL device's copies of textures and meshes (internal to the render module): uploaded
// on first use and again when the resource changes, deleted at the next frame once the resource
// has died (see GpuRelease.h).
#include <cstdint>
#include <vector>

#include "runtime/render/GlContext.h"

namespace runtime {

class Mesh;
class Texture;

struct MeshGpu {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  bool flatUvs = false;  // each triangle's corners share one texture point
};

class GlResources {
public:
  explicit GlResources(const GlContext& context) : _c(context) {}

  // The texture's GL name (white for none), uploaded when it is new or has changed.
  GLuint TextureOf(const Texture* t);
  // The mesh's buffers, uploaded when it is new or has changed.
  const MeshGpu& MeshOf(const Mesh* m);
  // Deletes what the resources gone since the last frame left on this device.
  void ReleaseQueued();
  // Forgets the releases still queued for this device: its objects die with its context.
  void ForgetQueued();

private:
  void UploadMipmaps(int w, int h, const std::vector<uint8_t>& base);

  const GlContext& _c;
  std::vector<MeshGpu> _meshes{MeshGpu{}};  // slot 0 unused
  std::vector<uint32_t> _freeMeshSlots;
  std::vector<uint8_t> _mipA, _mipB;
};

}  // namespace runtime
