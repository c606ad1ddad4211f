/*
 * Keeps one process-wide vibrator under a mutex; Vibrate copies it out and calls the copy
 * unlocked, so a vibrator may itself call SetVibrator without deadlock.
 */
#include "game/platform/Handheld.h"

#include <mutex>

namespace {
std::mutex& VibratorMutex() {
  static std::mutex m;
  return m;
}
Handheld::Vibrator& TheVibrator() {
  static Handheld::Vibrator v;
  return v;
}
}  // namespace

void Handheld::SetVibrator(Vibrator vibrator) {
  std::lock_guard<std::mutex> lock(VibratorMutex());
  TheVibrator() = std::move(vibrator);
}

void Handheld::Vibrate() {
  Vibrator v;
  {
    std::lock_guard<std::mutex> lock(VibratorMutex());
    v = TheVibrator();
  }
  if (v) v();
}
