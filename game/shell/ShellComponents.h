#pragma once
// The shell's part of the game's composition: its components for content (GameStart,
// PelmoMessage), the staged start-up that GameStart runs, and the connections between the
// managers that start-up makes before its first stage.

// Registers the shell's components with the content loader and gives GameStart its start-up.
void RegisterShellComponents();

// Connects the managers to one another (native codes for the record and the requests, the
// server configuration to the native part, the account chain for the profile). Links already in
// place are kept.
void ConnectManagers();
