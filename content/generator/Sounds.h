#pragma once
// The game's sounds, synthesised: short distinct effects and one looping music track.
#include <string>

namespace content {

class Output;

// Writes every sound as "Audios/<name>.wav"; false on the first failure.
bool MakeSounds(Output& out);

}  // namespace content
