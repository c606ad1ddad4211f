#pragma once
// Start-up stage 6: loads the board scene and runs Game::Init on it.
namespace GameLogic {
// False (logged) when the board scene is missing or broken; the game then runs without a board.
bool StartBoard();
}
