/*
 * Queues pointer, text and key events as they are pushed and hands them over as one frame's input.
 * Pushes fill the pending buffers, BeginFrame moves those into the frame buffers, and the readers
 * see that batch until the next BeginFrame. All of it is static state, so it outlives a scene
 * until Reset clears it.
 */
#include "runtime/input/Input.h"

#include <algorithm>

namespace runtime {

void Input::PushPointer(PointerPhase phase, glm::vec2 position) {
  // A second press without a release (a lost event) becomes a release first, so handlers always
  // see matched pairs.
  if (phase == PointerPhase::Down && _pendingHeld) _pending.push_back({PointerPhase::Up, position});
  // _pendingHeld follows the queue and so runs ahead of _held, which BeginFrame updates. A release
  // with no press before it is dropped here.
  if (phase == PointerPhase::Up && !_pendingHeld) return;
  if (phase == PointerPhase::Down) _pendingHeld = true;
  if (phase == PointerPhase::Up) _pendingHeld = false;
  _pending.push_back({phase, position});
}

void Input::PushText(std::string_view utf8) { _pendingText.append(utf8); }
void Input::PushKey(Key key) { _pendingKeys.push_back(key); }

void Input::BeginFrame() {
  // The swap lets both buffers keep their capacity; the clear then drops last frame's events.
  _frameEvents.swap(_pending);
  _pending.clear();
  _frameText.swap(_pendingText);
  _pendingText.clear();
  _frameKeys.swap(_pendingKeys);
  _pendingKeys.clear();
  _pressed = _released = false;
  // A tap pushed whole between two frames sets both _pressed and _released and leaves _held false.
  for (const PointerSample& s : _frameEvents) {
    _position = s.position;
    if (s.phase == PointerPhase::Down) {
      _pressed = true;
      _held = true;
    } else if (s.phase == PointerPhase::Up) {
      _released = true;
      _held = false;
    }
  }
}

void Input::Reset() {
  _pending.clear();
  _frameEvents.clear();
  _pendingText.clear();
  _frameText.clear();
  _pendingKeys.clear();
  _frameKeys.clear();
  _position = glm::vec2(0.0f);
  _held = _pressed = _released = _textWanted = _pendingHeld = false;
}

bool Input::GetKeyDown(Key key) {
  return std::find(_frameKeys.begin(), _frameKeys.end(), key) != _frameKeys.end();
}

}  // namespace runtime
