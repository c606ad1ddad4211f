#include "game/shell/GameStart.h"

#include <string>

#include "game/shell/DebugUtil.h"
#include "runtime/core/Application.h"
#include "runtime/core/ComponentRegistry.h"
#include "runtime/core/Time.h"

namespace {
// A stage whose callee is not part of the game yet says so once in the development log.
void NotYet(int stage, const char* what) {
  DebugUtil::Log("start-up stage " + std::to_string(stage) + ": " + what + " is not built yet");
}
}  // namespace

void RegisterShellComponents() { runtime::RegisterComponent<GameStart>("GameStart"); }

void GameStart::Reflect(runtime::Fields&) {}

void GameStart::Start() {
  runtime::Application::SetTargetFrameRate(60);
  StartRoutine(StartUp());
}

void GameStart::Mark(int stage) {
  _stage = stage;
  _marks.push_back({stage, runtime::Time::timeAsDouble(), runtime::Time::frameCount()});
}

runtime::Routine GameStart::StartUp() {
  // 0: the loading screen and the native SDK bridge.
  Mark(0);
  NotYet(0, "UIQuaroManager.SetLoadingPanel(true) / SdkManager.Init()");
  co_await runtime::NextFrame{};

  // 1: ask the native SDK for the country; wait (no limit) until it has answered.
  Mark(1);
  NotYet(1, "SdkManager.getCountryForMax() and the wait for UserQuaroManager.CountryCode");
  co_await runtime::NextFrame{};

  // 2: the configuration tables.
  Mark(2);
  NotYet(2, "TableQuaroManager.Init()");
  co_await runtime::NextFrame{};

  // 3: the player record and the server account requests.
  Mark(3);
  NotYet(3, "UserQuaroManager.Init()");
  co_await runtime::NextFrame{};

  // 4: sounds and music.
  Mark(4);
  NotYet(4, "AudioQuaroManager.Init()");
  co_await runtime::NextFrame{};

  // 5: the panel manager.
  Mark(5);
  NotYet(5, "UIQuaroManager.Init()");
  co_await runtime::NextFrame{};

  // 6: the board; then wait (no limit) until the account requests are done.
  Mark(6);
  NotYet(6, "Game.Init() and the wait for UserQuaroManager.IsInitDone");
  co_await runtime::NextFrame{};

  // 7: the main HUD.
  Mark(7);
  NotYet(7, "UIQuaroManager.ShowPanel(MainQuaroPanel)");
  co_await runtime::WaitForSeconds{0.5f};

  // 8: hide the loading screen.
  Mark(8);
  NotYet(8, "UIQuaroManager.SetLoadingPanel(false)");
  co_await runtime::NextFrame{};

  // 9: cash-reward status from the server; the server configuration to the native SDK.
  Mark(9);
  NotYet(9, "RequestQuaroManager.Init()");
  co_await runtime::WaitForSeconds{0.5f};

  // 10: the guide for a new player, or the new-player reward, and play begins.
  Mark(10);
  NotYet(10, "the guide / new-player reward / QuaroGameLogicManager.CanPlay");
  _stage = 11;
}

void GameStart::SaveRecord() {
  DebugUtil::Log("saving the player record: UserQuaroManager.SaveData() is not built yet");
}

void GameStart::OnApplicationPause(bool) { SaveRecord(); }

void GameStart::OnApplicationQuit() { SaveRecord(); }
