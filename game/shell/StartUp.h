#pragma once
// The staged start-up routine GameStart runs once per launch. Each stage is one call and one wait:
//   0  the loading screen; the native SDK bridge                       one frame
//   1  ask the native SDK for the country             until a country has been reported, at most
//                                                      5 s (then the system's country, or US)
//   2  the configuration tables                                         one frame
//   3  the player record and the server account requests               one frame
//   4  sounds and music                                                 one frame
//   5  the panel manager                                                one frame
//   6  the board                                      until the server account is ready
//   7  the main HUD                                                     0.5 s
//   8  hide the loading screen                                          one frame
//   9  cash-reward status; the server configuration to the native SDK  0.5 s
//   10 the guide for a new player, or the new-player reward; play begins
// A stage whose callee is not part of the game yet says so in one development-log line.
#include "runtime/routine/Routine.h"

class GameStart;

runtime::Routine RunStartUp(GameStart& host);
