#include "apps/quaro/GameSetup.h"

#include "game/shell/GameStart.h"
#include "runtime/assets/Resources.h"
#include "runtime/core/ComponentRegistry.h"
#include "runtime/core/Log.h"

void RegisterGameComponents() {
  runtime::RegisterCoreComponents();
  RegisterShellComponents();
}

bool LoadGameScenes() {
  if (runtime::Resources::LoadScene("Scenes/Main").empty()) {
    runtime::Log::Error("the main scene \"Scenes/Main\" is missing or broken");
    return false;
  }
  return true;
}
