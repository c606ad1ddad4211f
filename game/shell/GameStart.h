#pragma once
// GameStart: the scene component that starts the game. When it is first started it asks for 60
// frames per second and runs the staged start-up routine that brings the managers up in a fixed
// order with waits between the stages; it hosts routines for code that is not a scene component
// (delayed callbacks, sound clean-up, server exchanges); and it saves the player record when the
// application is paused, resumed or quits.
//
// GameStart is the RoutineHost from the moment it wakes: the layers below the shell start their
// routines there without knowing the shell. The start-up routine is put in place by the shell's
// component registration (RegisterShellComponents).
#include <cstdint>
#include <vector>

#include "game/base/Singleton.h"
#include "runtime/routine/Routine.h"

class GameStart : public MonoSingleton<GameStart> {
public:
  using StartUpRoutine = runtime::Routine (*)(GameStart& host);
  // The routine Start runs; none: GameStart only hosts routines and saves.
  static void SetStartUp(StartUpRoutine routine) { s_startUp = routine; }
  static StartUpRoutine StartUp() { return s_startUp; }

  // When each stage began (game seconds and frame), in the order the stages ran; a trace for
  // the development log and tests.
  struct StageMark {
    int stage;
    double time;
    int64_t frame;
  };
  const std::vector<StageMark>& StageMarks() const { return _marks; }
  // The stage running now, or -1 before start-up, kDone once it has ended.
  int CurrentStage() const { return _stage; }
  static constexpr int kDone = 11;

  // Called by the start-up routine as it enters a stage and when it ends.
  void Mark(int stage);
  void Finish();

  void OnAwake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  void Reflect(runtime::Fields& fields) override;

private:
  void SaveRecord();

  static inline StartUpRoutine s_startUp = nullptr;
  std::vector<StageMark> _marks;
  int _stage = -1;
};
