#pragma once
// Vibration on the desktop: a short rumble of the first plugged-in game controller or joystick
// that can rumble; nothing when there is none. SDL's joystick support starts on the first
// vibration, so a game that never vibrates never touches it.
#include <memory>

namespace sdk {

class SdlRumble {
public:
  SdlRumble();
  ~SdlRumble();
  SdlRumble(const SdlRumble&) = delete;
  SdlRumble& operator=(const SdlRumble&) = delete;

  // One short rumble; false when no device could rumble.
  bool Vibrate();

private:
  struct State;
  std::unique_ptr<State> _state;
};

}  // namespace sdk
