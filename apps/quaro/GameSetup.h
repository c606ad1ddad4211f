#pragma once
// The composition root: which components the game's content may name, and which scenes it loads.

// Registers every component of the runtime and the game with the content loader.
void RegisterGameComponents();
// Loads the main scene; false (after one error line) when it is missing or broken.
bool LoadGameScenes();
