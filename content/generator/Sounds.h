#pragma once
// The game's sounds, synthesised: short distinct effects and one looping music track.
#include <string>

namespace content {

// Writes every sound under `folder` ("Audios/<name>.wav"); false on the first failure.
bool MakeSounds(const std::string& folder);

}  // namespace content
