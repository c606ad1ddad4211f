#pragma once
// The OpenGL device's picture of a still world (internal to the render module). A world that
// stands still (a board under a screen) is not drawn anew each frame. What stands still (the
// cameras' clears, the meshes and labels) is drawn into a picture of its own once it has not
// changed for a frame, and then copied onto the window for as long as it stays so; what moves on
// it (particles, camera canvases) is drawn over a copy of it in a second picture that shares its
// depth buffer, so it is hidden where it should be. A world that changes is drawn straight onto
// the window.
#include <cstdint>
#include <optional>

#include <glm/vec4.hpp>

#include "runtime/render/GlContext.h"
#include "runtime/render/GlQuadBatch.h"

namespace runtime {

struct CameraView;
struct DrawList;
struct GlPrograms;

class GlFrameCache {
public:
  struct Target {
    GLuint fbo = 0, color = 0;
  };

  GlFrameCache(const GlContext& context, const GlPrograms& programs) : _c(context), _programs(programs) {}

  // Makes the copy's corners; the context's functions must be loaded.
  void Create();
  // The world's pictures and their depth buffer, the size of the window (remade when it
  // changes, which forgets the still picture); false when they cannot be drawn into.
  bool SizeTargets();

  // A digest of everything the still picture depends on: the window, the cameras, the light,
  // every mesh drawn (with its mesh's, material's and texture's versions) and the world's labels.
  // (The still picture is whole: what the overlay hides of it is left out when it is copied.)
  uint64_t StillKey(const DrawList& list) const;
  // True when the world of this key stood still since the last frame (whose key it remembers).
  bool StoodStill(uint64_t key) {
    const bool same = key == _lastStillKey;
    _lastStillKey = key;
    return same;
  }
  // The world is drawn whole this frame: the next one does not stand still.
  void Moved() { _lastStillKey = 0; }
  // True when the still picture holds the world of this key.
  bool HasStill(uint64_t key) const { return _stillValid && _stillKey == key; }
  // The still picture now holds the world of this key.
  void StillDrawn(uint64_t key) {
    _stillKey = key;
    _stillValid = true;
  }
  const Target& still() const { return _still; }
  // The picture for what moves over the still one. Two are taken in turn: the one the last
  // frame copied from may still be being read by the renderer's threads, and drawing into it
  // would wait for them.
  const Target& NextFrameTarget() {
    _frameTurn ^= 1;
    return _frames[_frameTurn];
  }

  // The view pixels the moving part of the world may touch, as a rectangle (x, y, width, height);
  // none when nothing moves. Particles are measured through the camera; camera canvases, or a
  // particle behind the camera, take the whole viewport.
  static std::optional<glm::vec4> MovingArea(const DrawList& list, const CameraView& cam);

  // A picture the size of the window onto the framebuffer bound, texel for pixel, with the tint
  // of the dimmers over it; with `area`, only those view pixels; `tested`: not where the depth
  // buffer already holds something nearer (the overlay's opaque quads).
  void Copy(GLuint texture, const glm::vec4* area = nullptr, bool tested = false, const Tint& tint = Tint{});

private:
  const GlContext& _c;
  const GlPrograms& _programs;
  GLuint _copyVao = 0, _copyVbo = 0;
  Target _still, _frames[2];
  int _frameTurn = 0;
  GLuint _depth = 0;
  glm::ivec2 _size{0, 0};
  bool _targetsOk = false;
  uint64_t _stillKey = 0;      // what the still picture was drawn from
  uint64_t _lastStillKey = 0;  // ... and what the last frame's would have been
  bool _stillValid = false;
};

}  // namespace runtime
