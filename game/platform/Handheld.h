#pragma once
// The device's vibration motor. The platform puts its vibrator in place (on the desktop: the
// rumble of a game controller, when one is plugged in); with none, vibrating does nothing.
#include <functional>

class Handheld {
public:
  using Vibrator = std::function<void()>;
  static void SetVibrator(Vibrator vibrator);
  // One short vibration, or nothing when the device has no vibrator.
  static void Vibrate();
};
