#pragma once
// The screens' components registered for content (the HUD, the level results, settings, rating,
// guide, message and loading screens). The links the profile, the server layer and the board use
// to reach them are made by GameContext::ConnectScreens (game/shell).
void RegisterScreenComponents();
