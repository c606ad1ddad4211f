#pragma once
// FrameStats (--frame-stats FILE): how long the process took to draw the first frame of the board,
// and how long each frame took after that (the work of a frame, drawing and presenting included,
// not the wait for the next one), written as JSON when the run ends:
//   {"first_board_frame_s": 0.41, "frames": 1200,
//    "frame_ms": {"p50": 2.1, "p95": 3.0, "p99": 4.2, "max": 9.8}, "cars": 40, "cpu_ms_per_frame": 3.9}
// Frame times are counted from one second of game time after the first board frame, once start-up
// has settled. cpu_ms_per_frame is the processor time of all the process's threads (a software
// renderer's included) over those frames, per frame: what a frame costs whatever else the machine
// is doing, where frame times also hold the waits for a busy core.
#include <chrono>
#include <string>
#include <vector>

#include "runtime/core/Scene.h"

class FrameStats final : public runtime::SceneSystem {
public:
  FrameStats();
  // Seconds since the process started (its start as the system records it).
  double SinceProcessStart() const;
  void OnInput(runtime::Scene&) override { _frameStart = Clock::now(); }
  // After each frame: `boardReady` once the board exists, `cars` on its street, the game time.
  void FrameDone(bool boardReady, int cars, double gameTime);
  bool Write(const std::string& path) const;

  double firstBoardFrame() const { return _firstBoardFrame; }
  const std::vector<double>& frameMs() const { return _frameMs; }

private:
  using Clock = std::chrono::steady_clock;
  Clock::time_point _mainStart;
  double _startOffset = 0;  // seconds from the process start to _mainStart
  Clock::time_point _frameStart;
  double _firstBoardFrame = -1;
  double _firstBoardGameTime = 0;
  double _cpuAtFirstCounted = -1;  // process processor seconds when the first counted frame began
  double _cpuAtLastCounted = 0;    // ... and when the last one ended
  std::vector<double> _frameMs;
  int _cars = 0;
};
