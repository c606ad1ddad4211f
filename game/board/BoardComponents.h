#pragma once
// Registers the board's and the cars' components by class name, so the board scene and the car
// templates can name them.
namespace GameLogic {
void RegisterBoardComponents();
}
