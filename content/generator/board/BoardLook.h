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

// The body colour of each number's texture "Texture/Cars/<rank + 1>". Chosen so every two of
// them stay apart (CIEDE2000 of at least 15 for normal sight, at least 8 for protan, deutan
// and tritan sight) on the sunlit roof and bonnet, the front and the shaded sides alike, with
// neighbours on the ladder apart in lightness too; each stays clear of the street's grey and of
// the light number plate. The number is written on every car anyway.
inline constexpr std::array<uint32_t, 10> kNumberColours = {
    0xFFCB00,  // 4     yellow
    0x2255E9,  // 8     blue
    0xFF6D00,  // 16    orange
    0x1EADEA,  // 32    sky blue
    0xB01010,  // 64    red
    0x72FF83,  // 128   mint
    0xD0208C,  // 256   magenta
    0x36034D,  // 512   deep purple
    0xB28E59,  // 1024  tan
    0x202020,  // 2048  black
};

}  // namespace boardcontent
