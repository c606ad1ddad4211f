#pragma once
// Input: what the player did this frame. The host (the window) or a test feeds events between
// frames; the input system's step at the start of each frame turns them into this frame's input,
// which the UI's event system and game code read.
// Screen points are pixels of the game view from its bottom-left corner, y up (mouse and touch are
// one pointer).
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "runtime/core/Scene.h"

namespace runtime {

enum class PointerPhase { Down, Move, Up };

struct PointerSample {
  PointerPhase phase = PointerPhase::Move;
  glm::vec2 position{0.0f};
};

enum class Key { Backspace, Delete, Left, Right, Home, End, Return, Escape, Tab };

class Input {
public:
  // Feeding: the window host, tests and the built-in player.
  static void PushPointer(PointerPhase phase, glm::vec2 position);
  static void PushText(std::string_view utf8);
  static void PushKey(Key key);
  // Moves what was pushed since the last call into this frame's input.
  static void BeginFrame();
  // Forgets everything (tests, a new run).
  static void Reset();

  // Reading.
  static glm::vec2 pointerPosition() { return _position; }
  static bool pointerHeld() { return _held; }
  static bool pointerPressedThisFrame() { return _pressed; }
  static bool pointerReleasedThisFrame() { return _released; }
  static const std::vector<PointerSample>& pointerEvents() { return _frameEvents; }
  static const std::string& textThisFrame() { return _frameText; }
  static const std::vector<Key>& keysThisFrame() { return _frameKeys; }
  static bool GetKeyDown(Key key);
  // The usual names for the primary button (mouse and touch alike).
  static bool GetMouseButton(int button) { return button == 0 && _held; }
  static bool GetMouseButtonDown(int button) { return button == 0 && _pressed; }
  static bool GetMouseButtonUp(int button) { return button == 0 && _released; }
  static glm::vec2 mousePosition() { return _position; }

  // A focused text field asks for text entry; the host switches the platform's text input on/off.
  static void SetTextInputWanted(bool wanted) { _textWanted = wanted; }
  static bool textInputWanted() { return _textWanted; }

private:
  static inline std::vector<PointerSample> _pending;
  static inline std::vector<PointerSample> _frameEvents;
  static inline std::string _pendingText, _frameText;
  static inline std::vector<Key> _pendingKeys, _frameKeys;
  static inline glm::vec2 _position{0.0f};
  static inline bool _held = false, _pressed = false, _released = false, _textWanted = false;
  static inline bool _pendingHeld = false;
};

// The frame loop's input step. This base is the null back end: it only hands on what tests or the
// built-in player pushed. The window host's SDL system derives from it.
class InputSystem : public SceneSystem {
public:
  virtual const char* BackendName() const { return "null"; }
  void OnInput(Scene&) override { Input::BeginFrame(); }
};

}  // namespace runtime
