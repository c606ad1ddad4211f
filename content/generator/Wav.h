#pragma once
// Writing 16-bit mono PCM WAV files.
#include <string>
#include <vector>

namespace content {

constexpr int kSampleRate = 44100;

// Samples in [-1, 1]; clipped on write. False when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<float>& samples);

}  // namespace content
