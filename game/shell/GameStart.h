#pragma once
// GameStart: the scene component that starts the game. It asks for 60 frames per second, runs
// the staged start-up routine that brings the managers up in a fixed order with waits between the
// stages, hosts routines for code that is not a scene component (delayed callbacks, sound
// clean-up), and saves the player record when the application is paused, resumed or quits.
#include <cstdint>
#include <vector>

#include "game/shell/Singleton.h"
#include "runtime/routine/Routine.h"

class GameStart : public MonoSingleton<GameStart> {
public:
  // When each stage began (game seconds and frame), in the order the stages ran; a trace for
  // the development log and tests.
  struct StageMark {
    int stage;
    double time;
    int64_t frame;
  };
  const std::vector<StageMark>& StageMarks() const { return _marks; }
  // The stage running now, or -1 before start-up, 11 once it has ended.
  int CurrentStage() const { return _stage; }

  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void Reflect(runtime::Fields& fields) override;

private:
  runtime::Routine StartUp();
  void Mark(int stage);
  void SaveRecord();

  std::vector<StageMark> _marks;
  int _stage = -1;
};

// Registers GameStart with the content loader.
void RegisterShellComponents();
