/*
 * Hosts routines from OnAwake on, launches the start-up routine in Start, and saves the record on
 * pause, resume and quit.
 */
#include "game/shell/GameStart.h"

#include <string>

#include "game/base/DebugUtil.h"
#include "game/base/RoutineHost.h"
#include "game/profile/UserQuaroManager.h"
#include "runtime/core/Application.h"
#include "runtime/core/Time.h"

void GameStart::Reflect(runtime::Fields&) {}

void GameStart::OnAwake() { RoutineHost::Set(this); }

void GameStart::Start() {
  runtime::Application::SetTargetFrameRate(60);
  if (s_startUp) StartRoutine(s_startUp(*this));
}

void GameStart::Mark(int stage) {
  _stage = stage;
  _marks.push_back({stage, runtime::Time::timeAsDouble(), runtime::Time::frameCount()});
  DebugUtil::Log("start-up stage " + std::to_string(stage));
}

void GameStart::Finish() {
  // No mark is added here. A start-up that stops early never reaches this, so CurrentStage stays
  // at 2 when the tables fail to load.
  _stage = kDone;
  DebugUtil::Log("start-up done");
}

void GameStart::SaveRecord() { UserQuaroManager::Instance().SaveData(); }

// Either direction saves: the flag is not looked at.
void GameStart::OnApplicationPause(bool) { SaveRecord(); }

void GameStart::OnApplicationQuit() { SaveRecord(); }
