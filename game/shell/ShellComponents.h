#pragma once
// The shell's part of the game's composition: its components for content (GameStart,
// PelmoMessage) and the staged start-up that GameStart runs (which connects the managers through
// GameContext::Connect before its first stage).

// Registers the shell's components with the content loader and gives GameStart its start-up.
void RegisterShellComponents();
