/*
 * Builds the whole file in memory: a 44-byte header, then two bytes per sample, every number low
 * byte first as RIFF requires.
 */
#include "content/generator/Wav.h"

#include <algorithm>
#include <cstdint>

namespace content {
namespace {
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(uint8_t(v >> (8 * i))));
}
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(uint8_t(v)));
  out.push_back(static_cast<char>(uint8_t(v >> 8)));
}
}  // namespace

std::string EncodeWav(const std::vector<float>& samples) {
  std::string out;
  uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own 8 bytes of tag and size: 44 - 8 = 36.
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, 1);  // mono
  Put32(out, kSampleRate);
  Put32(out, kSampleRate * 2);
  Put16(out, 2);
  Put16(out, 16);
  out += "data";
  Put32(out, dataBytes);
  for (float s : samples) {
    float c = std::clamp(s, -1.0f, 1.0f);
    // Full scale is 32000, within int16_t's 32767; the unsigned cast keeps a negative sample's
    // bits.
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(c * 32000.0f)));
  }
  return out;
}

}  // namespace content
