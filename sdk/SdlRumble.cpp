/*
 * Rumbles through one SDL joystick that stays open between calls and is looked up again once it is
 * unplugged.
 */
#include "sdk/SdlRumble.h"

#include <SDL.h>

#include "runtime/core/Log.h"

namespace sdk {

struct SdlRumble::State {
  bool tried = false;
  bool started = false;
  SDL_Joystick* joystick = nullptr;
};

SdlRumble::SdlRumble() : _state(std::make_unique<State>()) {}

SdlRumble::~SdlRumble() {
  if (_state->joystick) SDL_JoystickClose(_state->joystick);
  if (_state->started) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool SdlRumble::Vibrate() {
  State& s = *_state;
  // Set before the start, so a failed start is neither repeated nor logged again.
  if (!s.tried) {
    s.tried = true;
    s.started = SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0;
    if (!s.started) runtime::Log::Dev(std::string("desktop SDK: no joystick support, so no vibration: ") + SDL_GetError());
  }
  if (!s.started) return false;
  // Dropping an unplugged joystick here lets the search below find another in the same call.
  if (s.joystick && !SDL_JoystickGetAttached(s.joystick)) {
    SDL_JoystickClose(s.joystick);
    s.joystick = nullptr;
  }
  if (!s.joystick) {
    // Devices come and go: look again each time there is none.
    SDL_JoystickUpdate();
    for (int i = 0; i < SDL_NumJoysticks() && !s.joystick; ++i) {
      SDL_Joystick* j = SDL_JoystickOpen(i);
      if (!j) continue;
      if (SDL_JoystickHasRumble(j)) s.joystick = j;
      else SDL_JoystickClose(j);
    }
  }
  if (!s.joystick) return false;
  // Both motors run at 0xA000 of at most 0xFFFF for 150 milliseconds.
  return SDL_JoystickRumble(s.joystick, 0xA000, 0xA000, 150) == 0;
}

}  // namespace sdk
