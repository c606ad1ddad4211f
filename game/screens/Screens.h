#pragma once
// The screens' place in the game: their components registered for content (the HUD, the level
// results, settings, rating, guide, message and loading screens), and the links the profile, the
// server layer and the board use to reach them.
void RegisterScreenComponents();
// Points the profile's HUD link, the server layer's message box and the board's events at the
// UI scene's panels.
void ConnectScreens();
