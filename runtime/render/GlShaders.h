#pragma once
// The OpenGL device's programs (internal to the render module): two for meshes, one per look of
// a quad, and the copy of a picture onto the window. The same sources serve GL 3.3 core and
// OpenGL ES 3.
#include <string>

#include "runtime/render/GlContext.h"

namespace runtime {

// A mesh program and where its settings are.
struct MeshProgram {
  GLuint id = 0;
  GLint viewProj = -1, tex = -1, lit = -1, lightDir = -1, lightColor = -1, ambient = -1;
};

struct QuadProgram {
  GLuint id = 0;
  GLint viewProj = -1, tex = -1, tint = -1;
};

struct GlPrograms {
  // Meshes painted per corner, and those whose texture varies across a triangle (per pixel).
  MeshProgram cornerMesh, pixelTextureMesh;
  QuadProgram quad[3];  // by batch mode: 0 picture, 1 grey, 2 text
  QuadProgram copy;     // a picture of the world onto the window, with the dimmers' tint

  // False (with the compiler's or linker's words in *error) when one does not build.
  bool Build(const GlContext& c, std::string* error);
};

}  // namespace runtime
