#pragma once
// What every part of the OpenGL device shares (internal to the render module; it includes the GL
// header, so only the device's own files include it): the functions, loaded through the window's
// loader, the kind of GL, the device's generation and where the game view sits in the window.
#include <GL/glcorearb.h>

#include <cstdint>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "runtime/render/GlDevice.h"

namespace runtime {

#define QUARO_GL_FUNCTIONS(X)                                                                     \
  X(PFNGLGETSTRINGPROC, GetString) X(PFNGLGETERRORPROC, GetError) X(PFNGLVIEWPORTPROC, Viewport)   \
  X(PFNGLSCISSORPROC, Scissor) X(PFNGLENABLEPROC, Enable) X(PFNGLDISABLEPROC, Disable)            \
  X(PFNGLCLEARPROC, Clear) X(PFNGLCLEARCOLORPROC, ClearColor) X(PFNGLBLENDFUNCPROC, BlendFunc)    \
  X(PFNGLDEPTHMASKPROC, DepthMask) X(PFNGLCOLORMASKPROC, ColorMask) X(PFNGLDEPTHFUNCPROC, DepthFunc) X(PFNGLCULLFACEPROC, CullFace) \
  X(PFNGLFRONTFACEPROC, FrontFace) X(PFNGLREADPIXELSPROC, ReadPixels)                              \
  X(PFNGLPIXELSTOREIPROC, PixelStorei) X(PFNGLGENTEXTURESPROC, GenTextures)                        \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures) X(PFNGLBINDTEXTUREPROC, BindTexture)                  \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D) X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                      \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                                         \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture) X(PFNGLGENBUFFERSPROC, GenBuffers)                      \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers) X(PFNGLBINDBUFFERPROC, BindBuffer)                      \
  X(PFNGLBUFFERDATAPROC, BufferData) X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                      \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays) X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)  \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                                     \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                                     \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                                             \
  X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor) X(PFNGLDRAWELEMENTSPROC, DrawElements)      \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced) X(PFNGLCREATESHADERPROC, CreateShader)  \
  X(PFNGLSHADERSOURCEPROC, ShaderSource) X(PFNGLCOMPILESHADERPROC, CompileShader)                  \
  X(PFNGLGETSHADERIVPROC, GetShaderiv) X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)              \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram) X(PFNGLATTACHSHADERPROC, AttachShader)                  \
  X(PFNGLLINKPROGRAMPROC, LinkProgram) X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                      \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog) X(PFNGLUSEPROGRAMPROC, UseProgram)              \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation) X(PFNGLUNIFORM1IPROC, Uniform1i)              \
  X(PFNGLUNIFORM3FPROC, Uniform3f) X(PFNGLUNIFORM4FPROC, Uniform4f)                                \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                                                   \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram) X(PFNGLDELETESHADERPROC, DeleteShader)                  \
  X(PFNGLFINISHPROC, Finish) X(PFNGLFLUSHPROC, Flush) X(PFNGLFENCESYNCPROC, FenceSync)                \
  X(PFNGLCLIENTWAITSYNCPROC, ClientWaitSync) X(PFNGLDELETESYNCPROC, DeleteSync)                  \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                                     \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer) X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D) \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                                       \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                                                   \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer) X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage) \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer) X(PFNGLDRAWARRAYSPROC, DrawArrays)

struct Gl {
#define X(type, name) type name = nullptr;
  QUARO_GL_FUNCTIONS(X)
#undef X
  // glDepthRangef where there is one (OpenGL ES, 4.1), else the desktop's double form.
  PFNGLDEPTHRANGEFPROC DepthRangef = nullptr;
  PFNGLDEPTHRANGEPROC DepthRanged = nullptr;
  void DepthRange(float nearValue, float farValue) const {
    if (DepthRangef) DepthRangef(nearValue, farValue);
    else DepthRanged(nearValue, farValue);
  }
  // False (with the first function missing in *missing) when the loader lacks one.
  bool Load(GlLoader loader, std::string* missing);
};

// A corner of a quad (UI, labels, particles, a picture copied onto the window).
struct QuadVertex {
  glm::vec3 pos;
  glm::vec2 uv;
  glm::vec4 color;
};

struct GlContext {
  Gl gl;
  bool gles = false;
  uint32_t generation = 0;  // which GPU slots are this device's (see GpuSlot)
  glm::ivec2 window{540, 960}, origin{0, 0};

  // A viewport of the game view (x, y, width, height), placed in the window.
  void Viewport(const glm::vec4& vp) const {
    gl.Viewport(origin.x + static_cast<GLint>(vp.x), origin.y + static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.z),
                static_cast<GLsizei>(vp.w));
  }
  // A vertex array of quad corners read from `vbo`, with `ibo` as its index buffer.
  void QuadVertexArray(GLuint* vao, GLuint* vbo, GLuint ibo) const;
};

// A new device's generation: never 0, which is no device's.
uint32_t NextGlGeneration();

}  // namespace runtime
