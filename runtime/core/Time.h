#pragma once
// Game time as the frame loop sees it. The scene advances it; everything else only reads it.
#include <cstdint>

namespace runtime {

class Time {
public:
  // Seconds of game time since the scene started (the fixed-step time inside FixedUpdate).
  static float time() { return static_cast<float>(_inFixedStep ? _fixedTime : _time); }
  static double timeAsDouble() { return _inFixedStep ? _fixedTime : _time; }
  static float deltaTime() { return _inFixedStep ? _fixedDelta : _delta; }
  static float fixedDeltaTime() { return _fixedDelta; }
  static int64_t frameCount() { return _frame; }
  // Seconds since start on the injected clock (real time, or the virtual clock in --fast runs).
  static double realtimeSinceStartup() { return _realtime; }
  static bool inFixedTimeStep() { return _inFixedStep; }

private:
  friend class Scene;
  friend class TimeControl;
  static inline double _time = 0;
  static inline double _fixedTime = 0;
  static inline float _delta = 0;
  static inline float _fixedDelta = 0.02f;
  static inline int64_t _frame = 0;
  static inline double _realtime = 0;
  static inline bool _inFixedStep = false;
};

// Lets tests and tools set time directly (the frame loop is the only other writer).
class TimeControl {
public:
  static void Reset() {
    Time::_time = Time::_fixedTime = 0;
    Time::_delta = 0;
    Time::_frame = 0;
    Time::_realtime = 0;
    Time::_inFixedStep = false;
  }
  static void SetRealtime(double t) { Time::_realtime = t; }
};

}  // namespace runtime
