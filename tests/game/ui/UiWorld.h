#pragma once
// A headless UI world: the null back ends with input and the UI system on a 540 x 960 screen, the
// "GameStart" host (delayed callbacks), "Audios", and the UI scene's nodes: the panel and top
// canvases, the input mask with its "Tip"/"Text", a pop tip template and the panel manager. The
// tables load from the packed bundle; a player record is made in memory. Tests add panel
// templates as JSON text and register their own panel classes.
#include <filesystem>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "runtime/core/Scene.h"

class GameContext;

namespace runtime {
class GameObject;
class RectTransform;
}  // namespace runtime
class UIQuaroManager;

namespace uitest {

class UiWorld {
public:
  explicit UiWorld(const std::string& language = "en", const std::string& country = "US");
  ~UiWorld();
  UiWorld(const UiWorld&) = delete;
  UiWorld& operator=(const UiWorld&) = delete;

  runtime::Scene& scene() { return *_scene; }
  UIQuaroManager& ui();
  runtime::GameObject* mask() { return _mask; }
  runtime::GameObject* panelCanvas() { return _panelCanvas; }
  runtime::GameObject* topCanvas() { return _topCanvas; }

  // Writes a template file under the test's own content folder ("Prefab/Panels/SkinPanel").
  void AddTemplate(const std::string& path, const std::string& json);
  // A panel template: a full-screen root with an image and the panel component, and (when asked)
  // a "main" child holding one button "Btn".
  void AddPanel(const std::string& className, bool withMain = true);

  void Frames(int count);
  // Game seconds at 50 frames a second.
  void Seconds(float seconds);
  // A press and release at a point of the 1080 x 1920 canvas (from its centre), in one frame.
  void Tap(glm::vec2 canvasPoint);
  void TapNode(const runtime::GameObject& node);
  static glm::vec2 ScreenOf(glm::vec2 canvasPoint);
  // Sound sources playing under "Audios" for that sound name.
  int SoundsPlayed(const std::string& name) const;

  static std::string GeneratedContent();
  static std::string SourceContent();

private:
  std::unique_ptr<GameContext> _context;
  std::filesystem::path _content;
  std::unique_ptr<runtime::Scene> _scene;
  runtime::GameObject* _panelCanvas = nullptr;
  runtime::GameObject* _topCanvas = nullptr;
  runtime::GameObject* _mask = nullptr;
};

// The pivot-centred canvas point of a node (units from the canvas centre).
glm::vec2 CanvasPointOf(const runtime::GameObject& node);

}  // namespace uitest
