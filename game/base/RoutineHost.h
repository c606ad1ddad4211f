#pragma once
// The scene component that carries the routines of code that is not a component itself: delayed
// callbacks, server exchanges, sound clean-up. The game's GameStart takes the part when it wakes;
// a later-waking host replaces the earlier one, and a destroyed host leaves none.
#include "runtime/core/Component.h"
#include "runtime/routine/Routine.h"

namespace RoutineHost {

void Set(runtime::Component* host);
// The host, or none while no host has woken (or it is gone).
runtime::Component* Get();
// Starts `routine` on the host; false, and the routine never runs, when there is none.
bool Start(runtime::Routine routine);

}  // namespace RoutineHost
