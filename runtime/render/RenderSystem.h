#pragma once
// RenderSystem: the frame loop's drawing step. At draw time it reads the cameras, renderers,
// labels, particles and the light (and asks the UI, through DrawSource, for the canvases), builds
// the frame's DrawList and hands it to its device. It can also write the frame at a set game time
// to a PNG file.
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Scene.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/RenderDevice.h"

namespace runtime {

// Adds drawing of its own to a frame (the UI's canvases).
class DrawSource {
public:
  virtual ~DrawSource() = default;
  virtual void CollectDraw(DrawList& list) = 0;
};

class RenderSystem final : public SceneSystem {
public:
  explicit RenderSystem(std::unique_ptr<RenderDevice> device = nullptr);
  ~RenderSystem() override;

  const char* BackendName() const { return _device->Name(); }
  RenderDevice& device() { return *_device; }

  void AddSource(DrawSource* source);
  void RemoveSource(DrawSource* source);

  // Writes the first frame drawn at or after `atSeconds` of game time to `path` (PNG).
  void RequestScreenshot(std::string path, double atSeconds);
  bool screenshotPending() const { return !_shotPath.empty() && !_shotDone; }
  bool screenshotDone() const { return _shotDone; }
  bool screenshotOk() const { return _shotOk; }

  // Draws one frame in `frames` (at least 1; 1, the default: every frame). A fast run with a
  // window plays faster than it can draw: the frames between are stepped but not drawn. A frame
  // a screenshot waits for is always drawn.
  void SetDrawEvery(int frames) { _drawEvery = frames < 1 ? 1 : frames; }
  int drawEvery() const { return _drawEvery; }

  // The list built for the last frame (for tests and tools).
  const DrawList& lastDrawList() const { return _list; }
  // Builds the list from the current scene without drawing it.
  void BuildDrawList(DrawList& list);

  void OnDraw(Scene& scene) override;

private:
  std::unique_ptr<RenderDevice> _device;
  std::vector<DrawSource*> _sources;
  DrawList _list;
  std::string _shotPath;
  double _shotAt = 0;
  bool _shotDone = false;
  bool _shotOk = false;
  int _drawEvery = 1;
  long _framesSkipped = 0;  // since the last drawn frame
};

}  // namespace runtime
