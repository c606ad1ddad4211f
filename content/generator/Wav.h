#pragma once
// Writing 16-bit mono PCM WAV files.
#include <string>
#include <vector>

namespace content {

constexpr int kSampleRate = 44100;

// The bytes of a WAV file of samples in [-1, 1] (clipped).
std::string EncodeWav(const std::vector<float>& samples);

}  // namespace content
