/*
 * Fills the table of OpenGL functions through the given loader, describes the quad corner layout
 * to OpenGL and numbers the devices. Load has to succeed before QuadVertexArray, which calls
 * through that table.
 */
#include "runtime/render/GlContext.h"

namespace runtime {

bool Gl::Load(GlLoader loader, std::string* missing) {
  DepthRangef = reinterpret_cast<PFNGLDEPTHRANGEFPROC>(loader("glDepthRangef"));
  DepthRanged = reinterpret_cast<PFNGLDEPTHRANGEPROC>(loader("glDepthRange"));
  if (!DepthRangef && !DepthRanged) {
    *missing = "glDepthRange";
    return false;
  }
// Loading stops at the first missing function; the pointers after it stay unset.
#define X(type, name)                                \
  name = reinterpret_cast<type>(loader("gl" #name)); \
  if (!name) {                                       \
    *missing = "gl" #name;                           \
    return false;                                    \
  }
  QUARO_GL_FUNCTIONS(X)
#undef X
  return true;
}

void GlContext::QuadVertexArray(GLuint* vao, GLuint* vbo, GLuint ibo) const {
  gl.GenVertexArrays(1, vao);
  gl.GenBuffers(1, vbo);
  gl.BindVertexArray(*vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, *vbo);
  // The vertex array records this binding, so it must be bound first.
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(0));
  gl.EnableVertexAttribArray(1);
  // The offsets follow QuadVertex: three floats end at 12, two more at 20.
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(12));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(20));
}

uint32_t NextGlGeneration() {
  static uint32_t generation = 0;
  return ++generation;
}

}  // namespace runtime
