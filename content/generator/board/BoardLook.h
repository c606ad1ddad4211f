#pragma once
// Shared pieces of the board's look: box and cylinder parts, and the colours of the car numbers.
#include <array>
#include <cstdint>
#include <string>

#include "content/generator/Template.h"

namespace boardcontent {

// A visible box part (a MeshRenderer on its own node, sized by the node's scale).
content::Node& Part(content::Node& parent, const std::string& name, const char* mesh, float px, float py,
                    float pz, float sx, float sy, float sz, const char* color);

// The body colour of each number's texture "Texture/Cars/<rank + 1>": ten hues apart in hue and
// in lightness, so no two neighbours on the ladder look alike to a colour-blind player (the
// number is written on every car anyway).
inline constexpr std::array<uint32_t, 10> kNumberColours = {
    0xE69F00,  // 4     orange
    0x56B4E9,  // 8     sky blue
    0x009E73,  // 16    green
    0xF0E442,  // 32    yellow
    0x0072B2,  // 64    blue
    0xD55E00,  // 128   vermillion
    0xCC79A7,  // 256   pink
    0x7B3294,  // 512   purple
    0x8C5A2B,  // 1024  brown
    0x2B2B2B,  // 2048  black
};

}  // namespace boardcontent
