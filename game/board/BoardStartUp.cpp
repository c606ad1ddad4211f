/*
 * Loads the board scene and lets the first Game found on a root build the board; a false from its
 * Init becomes the stage's result.
 */
#include "game/board/BoardStartUp.h"

#include "game/board/Game.h"
#include "runtime/assets/Resources.h"
#include "runtime/core/Core.h"

namespace GameLogic {

bool StartBoard() {
  Game* game = nullptr;
  for (runtime::GameObject* root : runtime::Resources::LoadScene(Game::kScenePath))
    if (!game) game = root->GetComponent<Game>();
  if (!game) {
    runtime::Log::Error(std::string("the board scene ") + Game::kScenePath + " has no Game at its root; no board");
    return false;
  }
  return game->Init();
}

}  // namespace GameLogic
