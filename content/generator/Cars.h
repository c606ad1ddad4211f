#pragma once
// A car built from boxes: body, bumpers, a cabin with windows, lights and four wheels, in one
// mesh whose parts take their colours from a small palette picture (the car's skin). Every car
// shares the mesh; a car's colour is its skin.
//
// The car stands on y = 0, faces +z and is centred on x and z: about 1.2 wide (wheels
// included), 0.87 high and 1.86 long (bumpers included).
#include "content/generator/MeshData.h"
#include "content/generator/Picture.h"

namespace content {

MeshData CarMesh();

struct CarColors {
  Rgba body = Hex(0xe84a3c);
  Rgba cabin = Rgba(0.0f);  // 0: the body colour, lighter
  Rgba glass = Hex(0x2b3f55);
  Rgba trim = Hex(0x2a2a2a);
  Rgba tyre = Hex(0x1c1c1c);
  Rgba rim = Hex(0xc8c8c8);
  Rgba headlight = Hex(0xfff2b0);
  Rgba taillight = Hex(0xd61f1f);
};
// The palette picture CarMesh's uvs point into (64 x 64, 4 x 4 cells).
Picture CarSkin(const CarColors& colors);

}  // namespace content
