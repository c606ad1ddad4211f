#include "runtime/render/GlDevice.h"

#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "runtime/core/Log.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/GpuRelease.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/Screen.h"
#include "runtime/render/TextEngine.h"
#include "runtime/render/Texture.h"

namespace runtime {
namespace {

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
  bool Load(GlLoader loader, std::string* missing) {
    DepthRangef = reinterpret_cast<PFNGLDEPTHRANGEFPROC>(loader("glDepthRangef"));
    DepthRanged = reinterpret_cast<PFNGLDEPTHRANGEPROC>(loader("glDepthRange"));
    if (!DepthRangef && !DepthRanged) {
      *missing = "glDepthRange";
      return false;
    }
#define X(type, name)                                                       \
  name = reinterpret_cast<type>(loader("gl" #name));                        \
  if (!name) {                                                              \
    *missing = "gl" #name;                                                  \
    return false;                                                           \
  }
    QUARO_GL_FUNCTIONS(X)
#undef X
    return true;
  }
};

// Meshes are lit per corner (diffuse light changes slowly across a face: on these boxes and
// wheels the picture is the same) and painted per corner too when each triangle shows one
// texture point (boxes painted from a palette), so their pixels only take the colour: the software
// renderer pays for every shaded pixel. A texture that varies across a triangle (a shadow's soft
// edge) is sampled per pixel (PIXEL_TEXTURE).
const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 iModel;
layout(location = 7) in vec4 iColor;
uniform mat4 uViewProj;
uniform sampler2D uTex;
uniform int uLit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 vColor;
#ifdef PIXEL_TEXTURE
out vec2 vUv;
#endif
void main() {
  vec2 uv = vec2(aUv.x, 1.0 - aUv.y);
#ifdef PIXEL_TEXTURE
  vUv = uv;
  vec4 c = iColor;
#else
  vec4 c = textureLod(uTex, uv, 0.0) * iColor;
#endif
  if (uLit == 1) {
    vec3 n = normalize(transpose(inverse(mat3(iModel))) * aNormal);
    float d = max(dot(n, -uLightDir), 0.0);
    float sky = 0.55 + 0.45 * n.y;  // light from the sky, darker underneath
    c.rgb *= uAmbient * sky + uLightColor * d;
  }
  vColor = c;
  gl_Position = uViewProj * (iModel * vec4(aPos, 1.0));
})";

const char* kMeshFs = R"(
in vec4 vColor;
#ifdef PIXEL_TEXTURE
in vec2 vUv;
uniform sampler2D uTex;
#endif
out vec4 oColor;
void main() {
#ifdef PIXEL_TEXTURE
  oColor = texture(uTex, vUv) * vColor;
#else
  oColor = vColor;
#endif
})";

// Quads (UI, labels, particles), one program per look so that no pixel pays for the others:
// a picture times its colour, TEXT (the atlas holds coverage) or GREY (greyed-out buttons).
const char* kQuadVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = vec2(aUv.x, 1.0 - aUv.y);
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
})";

const char* kQuadFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform vec4 uTint;  // the dimmers over it: colour * a + rgb
out vec4 oColor;
void main() {
#ifdef TEXT
  oColor = vec4(vColor.rgb * uTint.a + uTint.rgb, vColor.a * texture(uTex, vUv).r);
#else
  vec4 c = texture(uTex, vUv) * vColor;
#ifdef GREY
  c.rgb = vec3(dot(c.rgb, vec3(0.299, 0.587, 0.114)));
#endif
  oColor = vec4(c.rgb * uTint.a + uTint.rgb, c.a);
#endif
})";

// A picture of the world onto the window, texel for pixel, with the tint of the dimmers over it.
const char* kCopyVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
out vec2 vUv;
void main() {
  vUv = aUv;
  gl_Position = vec4(aPos, 1.0);
})";

const char* kCopyFs = R"(
in vec2 vUv;
uniform sampler2D uTex;
uniform vec4 uTint;  // the dimmers over it: colour * a + rgb
out vec4 oColor;
void main() {
  vec4 c = texture(uTex, vUv);
  oColor = vec4(c.rgb * uTint.a + uTint.rgb, c.a);
})";

// What the dimmers drawn after a batch do to its colour: c * mul + add. A dimmer (a see-through
// plain quad over the whole screen) turns what is under it into c * (1 - a) + colour * a, and
// blending over is linear in both colours, so drawing a batch with the tint of the dimmers over
// it gives the picture they would.
struct Tint {
  float mul = 1.0f;
  glm::vec3 add{0.0f};
  void Under(const glm::vec4& dimmer) {
    mul *= 1.0f - dimmer.a;
    add = add * (1.0f - dimmer.a) + glm::vec3(dimmer) * dimmer.a;
  }
};

struct QuadVertex {
  glm::vec3 pos;
  glm::vec2 uv;
  glm::vec4 color;
};

struct MeshGpu {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;
  bool flatUvs = false;  // each triangle's corners share one texture point
};

// The two mesh programs and where their settings are.
struct MeshProgram {
  GLuint id = 0;
  GLint viewProj = -1, tex = -1, lit = -1, lightDir = -1, lightColor = -1, ambient = -1;
};

struct Instance {
  glm::mat4 model;
  glm::vec4 color;
};

struct AtlasEntry {
  int x = 0, y = 0, w = 0, h = 0;
  uint64_t generation = 0;
};

uint32_t g_deviceGeneration = 0;
// The overlay's items take window depths below this; the world's cameras draw above it.
constexpr float kOverlayDepth = 0.001f;
// The share of the screen the overlay's opaque quads must cover before they hide what is under them.
constexpr double kOccluderShare = 1.0 / 16.0;
constexpr int kAtlasSize = 2048;

}  // namespace

class GlDeviceImpl {
public:
  Gl gl;
  bool gles = false;
  uint32_t generation = 0;
  MeshProgram cornerMesh, pixelTextureMesh;
  struct QuadProgram {
    GLuint id = 0;
    GLint viewProj = -1, tex = -1, tint = -1;
  };
  QuadProgram quadPrograms[3];  // by batch mode: 0 picture, 1 grey, 2 text
  // A world that stands still (a board under a screen) is not drawn anew each frame. What stands
  // still (the cameras' clears, the meshes and labels) is drawn into a picture of its own once it
  // has not changed for a frame, and then copied onto the window for as long as it stays so; what
  // moves on it (particles, camera canvases) is drawn over a copy of it in a second picture that
  // shares its depth buffer, so it is hidden where it should be. A world that changes is drawn
  // straight onto the window.
  QuadProgram copyProgram;
  GLuint copyVao = 0, copyVbo = 0;
  struct Target {
    GLuint fbo = 0, color = 0;
  };
  // Two frame pictures, taken in turn: the one the last frame copied from may still be being
  // read by the renderer's threads, and drawing into it would wait for them.
  Target stillTarget, frameTargets[2];
  int frameTurn = 0;
  const Target& NextFrameTarget() {
    frameTurn ^= 1;
    return frameTargets[frameTurn];
  }
  GLuint worldDepth = 0;
  glm::ivec2 worldSize{0, 0};
  bool worldTargetsOk = false;
  uint64_t stillKey = 0;      // what the still picture was drawn from
  uint64_t lastStillKey = 0;  // ... and what the last frame's would have been
  bool stillValid = false;

  // A digest of everything the still picture depends on: the window, the cameras, the light,
  // every mesh drawn (with its mesh's, material's and texture's versions) and the world's labels.
  // (The still picture is whole: what the overlay hides of it is left out when it is copied.)
  struct Digest {
    uint64_t h = 1469598103934665603ull;
    void Bytes(const void* p, size_t n) {
      const auto* b = static_cast<const unsigned char*>(p);
      for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    template <class T>
    void Add(const T& v) { Bytes(&v, sizeof v); }
    void Add(const std::string& v) {
      Add(v.size());
      Bytes(v.data(), v.size());
    }
  };
  static void AddTexts(Digest& d, const Layer2D& layer) {
    for (const LayerItem& it : layer.items) {
      if (it.kind != LayerItem::Kind::Text || it.first >= layer.texts.size()) continue;
      const TextItem& t = layer.texts[it.first];
      d.Add(it.additive);
      d.Add(it.clip);
      d.Add(it.layer);
      d.Add(t.text);
      d.Add(t.font);
      d.Add(t.rasterSize);
      d.Add(t.unitsPerPixel);
      d.Add(t.model);
      d.Add(t.boxMin);
      d.Add(t.boxSize);
      d.Add(t.alignment);
      d.Add(t.wrap);
      d.Add(t.lineSpacing);
      d.Add(t.color);
    }
  }
  uint64_t StillKey(const DrawList& list) const {
    Digest d;
    d.Add(window);
    d.Add(origin);
    d.Add(Screen::width());
    d.Add(Screen::height());
    for (const CameraView& c : list.cameras) {
      d.Add(c.camera);
      d.Add(c.view);
      d.Add(c.projection);
      d.Add(c.position);
      d.Add(c.viewport);
      d.Add(c.clear);
      d.Add(c.background);
      d.Add(c.cullingMask);
    }
    d.Add(list.lightDirection);
    d.Add(list.lightColor);
    d.Add(list.ambient);
    d.Add(list.meshes.size());
    for (const MeshDraw& m : list.meshes) {
      d.Add(m.mesh);
      d.Add(m.mesh ? m.mesh->version() : 0);
      d.Add(m.material);
      d.Add(m.material ? m.material->shader() : ShaderKind::UI);
      d.Add(m.texture);
      d.Add(m.texture ? m.texture->version() : 0);
      d.Add(m.model);
      d.Add(m.color);
      d.Add(m.layer);
      d.Add(m.transparent);
    }
    AddTexts(d, list.world);
    return d.h;
  }
  GLuint instanceVbo = 0, quadVao = 0, quadVbo = 0, quadIbo = 0;
  size_t instanceCapacity = 0, quadCapacity = 0, quadIndexCapacity = 0;
  std::vector<MeshGpu> meshes{MeshGpu{}};  // slot 0 unused
  std::vector<uint32_t> freeMeshSlots;
  GLuint atlas = 0;
  int atlasX = 0, atlasY = 0, atlasRow = 0;
  uint64_t atlasGeneration = 1;
  std::unordered_map<std::string, AtlasEntry> atlasEntries;
  glm::ivec2 window{540, 960}, origin{0, 0};
  void (*present)(void*) = nullptr;
  // A software renderer draws on the game's own cores, queued behind the game: left to run ahead,
  // the game queues frames until one swap waits for all of them (hitches of 100-200 ms every few
  // tenths of a second). Each frame is handed to the renderer's threads when the game is done
  // with it, and the one before it is waited for just before that, so they draw one frame while
  // the game plays and lays out the next and no more than that queues up. Its swap comes when
  // the next frame begins drawing: on X11 a swap waits until the frame is drawn, which would
  // leave the game idle meanwhile.
  bool finishEachFrame = false;
  GLsync lastFrame = nullptr;
  bool swapPending = false;
  void* presentContext = nullptr;
  // Per-frame scratch, kept between frames so an idle frame allocates nothing.
  std::vector<const MeshDraw*> sorted;
  struct MeshBatch {
    size_t first, end;
    float nearest;
  };
  std::vector<MeshBatch> batchOrder;
  std::vector<Instance> instances;
  std::vector<QuadVertex> verts;
  std::vector<uint32_t> order;
  std::vector<float> depth;
  std::string key;

  GLuint Compile(GLenum type, const char* body, const char* defines, std::string* error) {
    std::string src = gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
    if (gles && type == GL_FRAGMENT_SHADER) src = "#version 300 es\nprecision mediump float;\n";
    src += defines;
    src += body;
    GLuint s = gl.CreateShader(type);
    const char* p = src.c_str();
    gl.ShaderSource(s, 1, &p, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      gl.GetShaderInfoLog(s, sizeof log, nullptr, log);
      *error = std::string("shader: ") + log;
      return 0;
    }
    return s;
  }

  GLuint Link(const char* vs, const char* fs, std::string* error, const char* defines = "") {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, defines, error);
    GLuint f = v ? Compile(GL_FRAGMENT_SHADER, fs, defines, error) : 0;
    if (!v || !f) return 0;
    GLuint p = gl.CreateProgram();
    gl.AttachShader(p, v);
    gl.AttachShader(p, f);
    gl.LinkProgram(p);
    gl.DeleteShader(v);
    gl.DeleteShader(f);
    GLint ok = 0;
    gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      gl.GetProgramInfoLog(p, sizeof log, nullptr, log);
      *error = std::string("shader link: ") + log;
      return 0;
    }
    return p;
  }

  bool LinkMesh(MeshProgram& p, const char* vs, const char* fs, const char* defines, std::string* error) {
    p.id = Link(vs, fs, error, defines);
    if (!p.id) return false;
    p.viewProj = gl.GetUniformLocation(p.id, "uViewProj");
    p.tex = gl.GetUniformLocation(p.id, "uTex");
    p.lit = gl.GetUniformLocation(p.id, "uLit");
    p.lightDir = gl.GetUniformLocation(p.id, "uLightDir");
    p.lightColor = gl.GetUniformLocation(p.id, "uLightColor");
    p.ambient = gl.GetUniformLocation(p.id, "uAmbient");
    return true;
  }

  bool Init(std::string* error) {
    if (const auto* name = reinterpret_cast<const char*>(gl.GetString(GL_RENDERER))) {
      const std::string renderer(name);
      finishEachFrame = renderer.find("llvmpipe") != std::string::npos ||
                        renderer.find("softpipe") != std::string::npos || renderer.find("swrast") != std::string::npos;
    }
    if (!LinkMesh(cornerMesh, kMeshVs, kMeshFs, "", error) ||
        !LinkMesh(pixelTextureMesh, kMeshVs, kMeshFs, "#define PIXEL_TEXTURE\n", error))
      return false;
    const char* quadDefines[3] = {"", "#define GREY\n", "#define TEXT\n"};
    for (int m = 0; m < 3; ++m) {
      QuadProgram& q = quadPrograms[m];
      q.id = Link(kQuadVs, kQuadFs, error, quadDefines[m]);
      if (!q.id) return false;
      q.viewProj = gl.GetUniformLocation(q.id, "uViewProj");
      q.tex = gl.GetUniformLocation(q.id, "uTex");
      q.tint = gl.GetUniformLocation(q.id, "uTint");
    }
    copyProgram.id = Link(kCopyVs, kCopyFs, error);
    if (!copyProgram.id) return false;
    copyProgram.tex = gl.GetUniformLocation(copyProgram.id, "uTex");
    copyProgram.tint = gl.GetUniformLocation(copyProgram.id, "uTint");
    gl.GenBuffers(1, &instanceVbo);
    gl.GenBuffers(1, &quadIbo);
    for (auto [vao, vbo] : {std::pair{&quadVao, &quadVbo}, std::pair{&overlayVao, &overlayVbo}, std::pair{&copyVao, &copyVbo}}) {
      gl.GenVertexArrays(1, vao);
      gl.GenBuffers(1, vbo);
      gl.BindVertexArray(*vao);
      gl.BindBuffer(GL_ARRAY_BUFFER, *vbo);
      gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
      gl.EnableVertexAttribArray(0);
      gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(0));
      gl.EnableVertexAttribArray(1);
      gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(12));
      gl.EnableVertexAttribArray(2);
      gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(20));
    }
    const QuadVertex copyCorners[4] = {{{-1, -1, 0}, {0, 0}, glm::vec4(1)},
                                       {{1, -1, 0}, {1, 0}, glm::vec4(1)},
                                       {{-1, 1, 0}, {0, 1}, glm::vec4(1)},
                                       {{1, 1, 0}, {1, 1}, glm::vec4(1)}};
    gl.BindVertexArray(copyVao);
    gl.BindBuffer(GL_ARRAY_BUFFER, copyVbo);
    gl.BufferData(GL_ARRAY_BUFFER, sizeof copyCorners, copyCorners, GL_STATIC_DRAW);
    gl.BindVertexArray(0);
    gl.GenTextures(1, &atlas);
    gl.BindTexture(GL_TEXTURE_2D, atlas);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, kAtlasSize, kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    if (!SizeWorldTargets()) {
      *error = "the world cannot be drawn into a picture of its own (framebuffer incomplete)";
      return false;
    }
    generation = ++g_deviceGeneration;
    return true;
  }

  void ReleaseQueued() {
    std::vector<GpuRelease> items;
    {
      std::lock_guard lock(GpuReleaseQueue::mutex());
      auto& q = GpuReleaseQueue::items();
      for (auto it = q.begin(); it != q.end();)
        if (it->slot.device == generation) {
          items.push_back(*it);
          it = q.erase(it);
        } else {
          ++it;
        }
    }
    for (auto& r : items) {
      if (r.kind == 0) {
        gl.DeleteTextures(1, &r.slot.id);
      } else if (r.slot.id < meshes.size()) {
        MeshGpu& m = meshes[r.slot.id];
        gl.DeleteVertexArrays(1, &m.vao);
        gl.DeleteBuffers(1, &m.vbo);
        gl.DeleteBuffers(1, &m.ibo);
        m = MeshGpu{};
        freeMeshSlots.push_back(r.slot.id);
      }
    }
  }

  // The smaller pictures of a texture, each texel the average of the four under it, made here
  // rather than by the driver: a software renderer makes them by drawing, with a shader it first
  // has to compile.
  std::vector<uint8_t> mipA, mipB;
  void UploadMipmaps(int w, int h, const std::vector<uint8_t>& base) {
    const std::vector<uint8_t>* src = &base;
    std::vector<uint8_t>* dst = &mipA;
    for (int level = 1; w > 1 || h > 1; ++level) {
      const int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
      dst->resize(static_cast<size_t>(nw) * nh * 4);
      for (int y = 0; y < nh; ++y)
        for (int x = 0; x < nw; ++x) {
          const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
          const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
          for (int c = 0; c < 4; ++c) {
            auto at = [&](int xx, int yy) { return static_cast<int>((*src)[(static_cast<size_t>(yy) * w + xx) * 4 + c]); };
            (*dst)[(static_cast<size_t>(y) * nw + x) * 4 + c] =
                static_cast<uint8_t>((at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4);
          }
        }
      gl.TexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, nw, nh, 0, GL_RGBA, GL_UNSIGNED_BYTE, dst->data());
      w = nw;
      h = nh;
      src = dst;
      dst = dst == &mipA ? &mipB : &mipA;
    }
  }

  GLuint TextureOf(const Texture* t) {
    if (!t) t = Texture::White().get();
    auto* tex = const_cast<Texture*>(t);
    if (tex->gpu.device == generation && tex->gpu.version == tex->version()) return tex->gpu.id;
    if (tex->gpu.device != generation) {
      tex->gpu = GpuSlot{};
      gl.GenTextures(1, &tex->gpu.id);
      tex->gpu.device = generation;
    }
    gl.BindTexture(GL_TEXTURE_2D, tex->gpu.id);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  tex->pixels().data());
    bool mips = tex->mipmaps && !tex->IsPlaceholder();
    if (mips) UploadMipmaps(tex->width(), tex->height(), tex->pixels());
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mips ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, tex->IsPlaceholder() ? GL_NEAREST : GL_LINEAR);
    GLint wrap = tex->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    tex->gpu.version = tex->version();
    return tex->gpu.id;
  }

  const MeshGpu& MeshOf(const Mesh* m) {
    auto* mesh = const_cast<Mesh*>(m);
    if (mesh->gpu.device == generation && mesh->gpu.version == mesh->version()) return meshes[mesh->gpu.id];
    if (mesh->gpu.device != generation) {
      mesh->gpu = GpuSlot{};
      uint32_t slot;
      if (!freeMeshSlots.empty()) {
        slot = freeMeshSlots.back();
        freeMeshSlots.pop_back();
      } else {
        slot = static_cast<uint32_t>(meshes.size());
        meshes.emplace_back();
      }
      MeshGpu& g = meshes[slot];
      gl.GenVertexArrays(1, &g.vao);
      gl.GenBuffers(1, &g.vbo);
      gl.GenBuffers(1, &g.ibo);
      mesh->gpu.id = slot;
      mesh->gpu.id2 = g.vao;
      mesh->gpu.device = generation;
    }
    MeshGpu& g = meshes[mesh->gpu.id];
    // Corners that are the same in every attribute become one vertex (meshes read from files
    // repeat them per triangle), so the vertex shader runs once for each.
    std::vector<float> data;
    const auto& v = mesh->vertices();
    const auto& n = mesh->normals();
    const auto& uv = mesh->uvs();
    data.reserve(v.size() * 8);
    std::vector<uint32_t> remap(v.size());
    std::unordered_map<std::string, uint32_t> unique;
    for (size_t i = 0; i < v.size(); ++i) {
      glm::vec3 nn = i < n.size() ? n[i] : glm::vec3(0, 1, 0);
      glm::vec2 tt = i < uv.size() ? uv[i] : glm::vec2(0.0f);
      const float corner[8] = {v[i].x, v[i].y, v[i].z, nn.x, nn.y, nn.z, tt.x, tt.y};
      auto [it, added] = unique.try_emplace(std::string(reinterpret_cast<const char*>(corner), sizeof corner),
                                            static_cast<uint32_t>(data.size() / 8));
      if (added) data.insert(data.end(), std::begin(corner), std::end(corner));
      remap[i] = it->second;
    }
    std::vector<uint32_t> idx;
    for (uint32_t i : mesh->triangles())
      if (i < v.size()) idx.push_back(remap[i]);
    idx.resize(idx.size() / 3 * 3);
    gl.BindVertexArray(g.vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    for (GLuint a = 0; a < 3; ++a) gl.EnableVertexAttribArray(a);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
    for (GLuint a = 3; a < 8; ++a) {
      gl.EnableVertexAttribArray(a);
      gl.VertexAttribDivisor(a, 1);
    }
    gl.BindVertexArray(0);
    g.count = static_cast<GLsizei>(idx.size());
    g.flatUvs = true;
    for (size_t t = 0; t + 2 < idx.size(); t += 3) {
      const float* a = &data[idx[t] * 8];
      const float* b = &data[idx[t + 1] * 8];
      const float* c = &data[idx[t + 2] * 8];
      if (std::memcmp(a + 6, b + 6, 8) != 0 || std::memcmp(a + 6, c + 6, 8) != 0) g.flatUvs = false;
    }
    mesh->gpu.version = mesh->version();
    return g;
  }

  void Viewport(const glm::vec4& vp) {
    gl.Viewport(origin.x + static_cast<GLint>(vp.x), origin.y + static_cast<GLint>(vp.y), static_cast<GLsizei>(vp.z),
                static_cast<GLsizei>(vp.w));
  }

  void DrawMeshes(const DrawList& list, const CameraView& cam, bool transparent) {
    sorted.clear();
    for (const MeshDraw& d : list.meshes)
      if (d.transparent == transparent && (cam.cullingMask & (1 << d.layer))) sorted.push_back(&d);
    if (sorted.empty()) return;
    // Grouped by what one instanced draw shares; solid groups go nearest first and each group's
    // instances front to back, so the depth test turns away hidden pixels before they are shaded
    // (the software renderer pays for every shaded pixel).
    auto distance = [&](const MeshDraw* d) { return glm::length(glm::vec3(d->model[3]) - cam.position); };
    std::sort(sorted.begin(), sorted.end(), [&](const MeshDraw* a, const MeshDraw* b) {
      if (a->mesh != b->mesh) return a->mesh < b->mesh;
      if (a->texture != b->texture) return a->texture < b->texture;
      if (a->material->shader() != b->material->shader()) return a->material->shader() < b->material->shader();
      return !transparent && distance(a) < distance(b);
    });
    batchOrder.clear();
    for (size_t i = 0; i < sorted.size();) {
      size_t j = i + 1;
      while (j < sorted.size() && sorted[j]->mesh == sorted[i]->mesh && sorted[j]->texture == sorted[i]->texture &&
             sorted[j]->material->shader() == sorted[i]->material->shader())
        ++j;
      batchOrder.push_back({i, j, transparent ? 0.0f : distance(sorted[i])});
      i = j;
    }
    if (!transparent)
      std::stable_sort(batchOrder.begin(), batchOrder.end(),
                       [](const MeshBatch& a, const MeshBatch& b) { return a.nearest < b.nearest; });
    instances.clear();
    for (const MeshDraw* d : sorted) instances.push_back({d->model, d->color});
    gl.BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    size_t bytes = instances.size() * sizeof(Instance);
    // Fresh storage for every upload: the renderer may still be drawing from the last one.
    if (bytes > instanceCapacity) instanceCapacity = std::max(bytes, instanceCapacity * 2);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity), nullptr, GL_STREAM_DRAW);
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances.data());
    const glm::mat4 vp = cam.projection * cam.view;
    const glm::vec3 ld = glm::normalize(list.lightDirection);
    for (const MeshProgram* p : {&pixelTextureMesh, &cornerMesh}) {
      gl.UseProgram(p->id);
      gl.UniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(vp));
      gl.Uniform1i(p->tex, 0);
      gl.Uniform3f(p->lightDir, ld.x, ld.y, ld.z);
      gl.Uniform3f(p->lightColor, list.lightColor.r, list.lightColor.g, list.lightColor.b);
      gl.Uniform3f(p->ambient, list.ambient.r, list.ambient.g, list.ambient.b);
    }
    const MeshProgram* current = &cornerMesh;
    gl.ActiveTexture(GL_TEXTURE0);
    for (const MeshBatch& batch : batchOrder) {
      const size_t i = batch.first, j = batch.end;
      const MeshGpu& g = MeshOf(sorted[i]->mesh);
      const bool lit = sorted[i]->material->shader() == ShaderKind::Lit;
      const bool plain = sorted[i]->texture == Texture::White().get();
      const MeshProgram* p = plain || g.flatUvs ? &cornerMesh : &pixelTextureMesh;
      if (p != current) {
        gl.UseProgram(p->id);
        current = p;
      }
      gl.BindTexture(GL_TEXTURE_2D, TextureOf(sorted[i]->texture));
      gl.Uniform1i(p->lit, lit ? 1 : 0);
      gl.BindVertexArray(g.vao);
      gl.BindBuffer(GL_ARRAY_BUFFER, instanceVbo);
      size_t base = i * sizeof(Instance);
      for (GLuint a = 0; a < 4; ++a)
        gl.VertexAttribPointer(3 + a, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + 16 * a));
      gl.VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + 64));
      gl.DrawElementsInstanced(GL_TRIANGLES, g.count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
    }
    gl.BindVertexArray(0);
  }

  // The atlas place of a text block, rasterising it on first use; none when it draws nothing.
  const AtlasEntry* TextEntry(const TextItem& t, glm::vec2* sizePx) {
    int wrap = t.wrap && t.boxSize.x > 0 ? static_cast<int>(t.boxSize.x / std::max(1e-6f, t.unitsPerPixel)) : 0;
    float hAlign = TextAnchorFactors(t.alignment).x;
    // The key: the numbers as raw bytes, then the font and the text (no allocation once warm).
    key.clear();
    auto raw = [&](const auto& v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    raw(t.rasterSize);
    raw(wrap);
    raw(hAlign);
    raw(t.lineSpacing);
    key += t.font;
    key += '\x1f';
    key += t.text;
    auto it = atlasEntries.find(key);
    if (it != atlasEntries.end() && it->second.generation == atlasGeneration) {
      *sizePx = glm::vec2(it->second.w, it->second.h);
      return it->second.w > 0 ? &it->second : nullptr;
    }
    TextRequest req;
    req.text = t.text;
    req.font = t.font;
    req.sizePx = t.rasterSize;
    req.wrapWidthPx = wrap;
    req.hAlign = hAlign;
    req.lineSpacing = t.lineSpacing;
    TextBitmap bmp;
    AtlasEntry e;
    e.generation = atlasGeneration;
    if (TextEngine::Current().Render(req, bmp) && bmp.width <= kAtlasSize && bmp.height <= kAtlasSize) {
      if (atlasX + bmp.width > kAtlasSize) {
        atlasX = 0;
        atlasY += atlasRow;
        atlasRow = 0;
      }
      if (atlasY + bmp.height > kAtlasSize) {
        // Full: start again; what shows this frame is rasterised anew. The old texels are wiped,
        // or the gap beside a new entry still holds a piece of an old one, which filtering shows
        // as a stray mark at the edge of a text.
        ++atlasGeneration;
        atlasEntries.clear();
        atlasX = atlasY = atlasRow = 0;
        e.generation = atlasGeneration;
        const std::vector<uint8_t> blank(static_cast<size_t>(kAtlasSize) * kAtlasSize, 0);
        gl.BindTexture(GL_TEXTURE_2D, atlas);
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kAtlasSize, kAtlasSize, GL_RED, GL_UNSIGNED_BYTE, blank.data());
        gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
      }
      e.x = atlasX;
      e.y = atlasY;
      e.w = bmp.width;
      e.h = bmp.height;
      gl.BindTexture(GL_TEXTURE_2D, atlas);
      gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
      gl.TexSubImage2D(GL_TEXTURE_2D, 0, e.x, e.y, e.w, e.h, GL_RED, GL_UNSIGNED_BYTE, bmp.alpha.data());
      gl.PixelStorei(GL_UNPACK_ALIGNMENT, 4);
      atlasX += bmp.width + 1;
      atlasRow = std::max(atlasRow, bmp.height + 1);
    }
    auto& slot = atlasEntries[key];
    slot = e;
    *sizePx = glm::vec2(e.w, e.h);
    return e.w > 0 ? &slot : nullptr;
  }

  void AppendText(const TextItem& t) {
    glm::vec2 px;
    const AtlasEntry* e = TextEntry(t, &px);
    if (!e) return;
    glm::vec2 size = px * t.unitsPerPixel;
    glm::vec2 af = TextAnchorFactors(t.alignment);
    glm::vec2 p0 = t.boxMin + (t.boxSize - size) * af;
    glm::vec2 p1 = p0 + size;
    float inv = 1.0f / kAtlasSize;
    float u0 = e->x * inv, u1 = (e->x + e->w) * inv;
    float vTop = 1.0f - e->y * inv, vBottom = 1.0f - (e->y + e->h) * inv;
    auto P = [&](float x, float y) { return glm::vec3(t.model * glm::vec4(x, y, 0, 1)); };
    verts.push_back({P(p0.x, p0.y), {u0, vBottom}, t.color});
    verts.push_back({P(p1.x, p0.y), {u1, vBottom}, t.color});
    verts.push_back({P(p1.x, p1.y), {u1, vTop}, t.color});
    verts.push_back({P(p0.x, p1.y), {u0, vTop}, t.color});
  }

  struct Batch {
    GLuint texture;
    int mode;
    bool additive;
    bool opaque;  // every pixel it covers ends fully covered (drawn without blending)
    glm::vec4 clip;
    uint32_t first, count;  // quads
    bool dimmer = false;     // one dimmer quad (see Tint), of this colour
    glm::vec4 dimmerColor{0.0f};
    Tint tint;               // of the dimmers drawn after it
  };
  std::vector<Batch> batches;

  // Where a texture is not fully opaque, counted over rectangles: a summed table of its
  // see-through texels, made the first time an overlay quad asks.
  struct SeeThrough {
    uint64_t version = 0;
    int w = 0, h = 0;
    std::vector<uint32_t> sum;  // (w + 1) x (h + 1)
  };
  std::unordered_map<const Texture*, SeeThrough> seeThrough;

  const SeeThrough& SeeThroughOf(const Texture* t) {
    SeeThrough& st = seeThrough[t];
    if (st.version == t->version() && st.w == t->width()) return st;
    st.version = t->version();
    st.w = t->width();
    st.h = t->height();
    st.sum.assign(static_cast<size_t>(st.w + 1) * (st.h + 1), 0);
    const auto& px = t->pixels();
    for (int y = 0; y < st.h; ++y) {
      uint32_t row = 0;
      for (int x = 0; x < st.w; ++x) {
        row += px[(static_cast<size_t>(y) * st.w + x) * 4 + 3] != 255 ? 1 : 0;
        st.sum[static_cast<size_t>(y + 1) * (st.w + 1) + x + 1] = st.sum[static_cast<size_t>(y) * (st.w + 1) + x + 1] + row;
      }
    }
    return st;
  }

  // True when the quad draws fully opaque pixels everywhere it covers: opaque colour, and every
  // texel its sampling can reach (filtering, and the smaller pictures of a shrunk texture) opaque.
  bool QuadOpaque(const Quad& q, const Texture* t) {
    if (q.color.a < 1.0f) return false;
    if (!t) t = Texture::White().get();
    if (t->width() <= 0 || t->height() <= 0 || t->pixels().size() < static_cast<size_t>(t->width()) * t->height() * 4)
      return false;
    glm::vec2 uvMin = q.uv[0], uvMax = q.uv[0];
    for (int c = 1; c < 4; ++c) {
      uvMin = glm::min(uvMin, q.uv[c]);
      uvMax = glm::max(uvMax, q.uv[c]);
    }
    const glm::vec2 size(static_cast<float>(t->width()), static_cast<float>(t->height()));
    int margin = 1;
    if (t->mipmaps && !t->IsPlaceholder()) {
      // Texels per screen pixel along each edge; a shrunk texture reads coarser levels, each texel
      // of level L spanning 2^L texels of the picture.
      const float du = glm::length(glm::vec2(q.corner[1] - q.corner[0])), dv = glm::length(glm::vec2(q.corner[3] - q.corner[0]));
      const float su = std::abs(q.uv[1].x - q.uv[0].x) * size.x / std::max(du, 1e-3f);
      const float sv = std::abs(q.uv[3].y - q.uv[0].y) * size.y / std::max(dv, 1e-3f);
      const float lod = std::log2(std::max(std::max(su, sv), 1e-6f));
      if (lod > 0.0f) margin = 1 << std::min(30, static_cast<int>(std::floor(lod)) + 2);
    }
    int x0, x1, y0, y1;
    if (t->wrap == TextureWrap::Repeat && (uvMin.x < 0 || uvMin.y < 0 || uvMax.x > 1 || uvMax.y > 1)) {
      x0 = y0 = 0;
      x1 = t->width();
      y1 = t->height();
    } else {
      // Rows of the picture run top to bottom: v = 1 is row 0.
      x0 = static_cast<int>(std::floor(uvMin.x * size.x)) - margin;
      x1 = static_cast<int>(std::ceil(uvMax.x * size.x)) + margin;
      y0 = static_cast<int>(std::floor((1.0f - uvMax.y) * size.y)) - margin;
      y1 = static_cast<int>(std::ceil((1.0f - uvMin.y) * size.y)) + margin;
      x0 = std::clamp(x0, 0, t->width());
      x1 = std::clamp(x1, 0, t->width());
      y0 = std::clamp(y0, 0, t->height());
      y1 = std::clamp(y1, 0, t->height());
    }
    if (x1 <= x0 || y1 <= y0) return false;
    const SeeThrough& st = SeeThroughOf(t);
    auto at = [&](int x, int y) { return st.sum[static_cast<size_t>(y) * (st.w + 1) + x]; };
    return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0) == 0;
  }

  void PushBatch(GLuint tex, int mode, bool additive, bool opaque, const glm::vec4& clip, uint32_t first, uint32_t count,
                 const glm::vec4* dimmer = nullptr) {
    if (count == 0) return;
    if (!batches.empty() && !dimmer) {
      Batch& b = batches.back();
      if (b.texture == tex && b.mode == mode && b.additive == additive && b.opaque == opaque && b.clip == clip &&
          !b.dimmer && b.first + b.count == first) {
        b.count += count;
        return;
      }
    }
    Batch b{tex, mode, additive, opaque, clip, first, count, false, glm::vec4(0.0f), Tint{}};
    if (dimmer) {
      b.dimmer = true;
      b.dimmerColor = *dimmer;
    }
    batches.push_back(b);
  }

  // A plain see-through quad over the whole screen, blended over what is under it.
  static bool IsDimmer(const Quad& q, const Texture* t, const LayerItem& it) {
    if (it.additive || it.shader != ShaderKind::UI || (t && t != Texture::White().get())) return false;
    if (q.color.a >= 1.0f || q.color.a <= 0.0f) return false;
    if (it.clip.z >= 0 && (it.clip.x > 0 || it.clip.y > 0 || it.clip.x + it.clip.z < static_cast<float>(Screen::width()) ||
                           it.clip.y + it.clip.w < static_cast<float>(Screen::height())))
      return false;
    glm::vec2 lo(q.corner[0]), hi(q.corner[0]);
    for (const glm::vec3& c : q.corner) {
      lo = glm::min(lo, glm::vec2(c));
      hi = glm::max(hi, glm::vec2(c));
    }
    // Axis-aligned (each corner on the box) and covering the screen.
    for (const glm::vec3& c : q.corner)
      if ((c.x != lo.x && c.x != hi.x) || (c.y != lo.y && c.y != hi.y)) return false;
    return lo.x <= 0 && lo.y <= 0 && hi.x >= static_cast<float>(Screen::width()) &&
           hi.y >= static_cast<float>(Screen::height());
  }

  // Each overlay quad's own depth, nearer the later it is drawn (see GatherOverlay).
  struct OverlayDepth {
    double step = 0;
    size_t left = 0;  // quads still to come, this one included
    float Next() {
      const double k = static_cast<double>(left);
      if (left > 0) --left;
      return static_cast<float>(1000.0 * (1.0 - 2.0 * step * k));
    }
  };

  // Appends an item's quads. With `depth`, each quad takes the next overlay depth and the quads
  // that cover what is under them are marked opaque.
  void AddItem(const Layer2D& layer, const LayerItem& it, OverlayDepth* depth = nullptr) {
    const uint32_t first = static_cast<uint32_t>(verts.size() / 4);
    if (it.kind == LayerItem::Kind::Text) {
      AppendText(layer.texts[it.first]);
      if (depth) {
        const float z = depth->Next();
        for (size_t v = first * 4; v < verts.size(); ++v) verts[v].pos.z = z;
      }
      PushBatch(atlas, 2, it.additive, false, it.clip, first, static_cast<uint32_t>(verts.size() / 4) - first);
      return;
    }
    const GLuint tex = TextureOf(it.texture);
    const int mode = it.shader == ShaderKind::Grayscale ? 1 : 0;
    for (uint32_t q = it.first; q < it.first + it.count && q < layer.quads.size(); ++q) {
      const Quad& quad = layer.quads[q];
      const auto index = static_cast<uint32_t>(verts.size() / 4);
      for (int c = 0; c < 4; ++c) verts.push_back({quad.corner[c], quad.uv[c], quad.color});
      bool opaque = false, dimmer = false;
      if (depth) {
        const float z = depth->Next();
        for (size_t v = index * 4; v < verts.size(); ++v) verts[v].pos.z = z;
        opaque = !it.additive && QuadOpaque(quad, it.texture);
        dimmer = IsDimmer(quad, it.texture, it);
      }
      PushBatch(tex, mode, it.additive, opaque, it.clip, index, 1, dimmer ? &quad.color : nullptr);
    }
  }

  // The vertices gathered so far into `vbo` (new storage each time: the renderer may still read
  // the last), with enough quad indices.
  void Upload(GLuint vao, GLuint vbo, size_t& capacity) {
    const size_t quads = verts.size() / 4;
    gl.BindVertexArray(vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
    const size_t bytes = verts.size() * sizeof(QuadVertex);
    if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), verts.data());
    if (quads * 6 > quadIndexCapacity) {
      quadIndexCapacity = std::max(quads * 6, quadIndexCapacity * 2);
      std::vector<uint32_t> idx(quadIndexCapacity);
      for (size_t q = 0; q < quadIndexCapacity / 6; ++q) {
        auto b = static_cast<uint32_t>(q * 4);
        uint32_t* p = &idx[q * 6];
        p[0] = b; p[1] = b + 1; p[2] = b + 2; p[3] = b; p[4] = b + 2; p[5] = b + 3;
      }
      gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo);
      gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
    }
    gl.BindVertexArray(0);
  }

  enum class Pass { All, OpaqueDepthOnly };

  // `folded`: the dimmers are not drawn, and each batch takes the tint of those over it.
  void DrawBatches(const std::vector<Batch>& list, GLuint vao, const glm::mat4& viewProj, const glm::vec4& viewport,
                   Pass pass, bool folded = false) {
    gl.BindVertexArray(vao);
    for (const QuadProgram& q : quadPrograms) {
      gl.UseProgram(q.id);
      gl.UniformMatrix4fv(q.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
      gl.Uniform1i(q.tex, 0);
      gl.Uniform4f(q.tint, 0.0f, 0.0f, 0.0f, 1.0f);
    }
    int mode = -1;  // no program chosen yet: the loop above left the last one bound
    int blend = -1;  // 0 off, 1 over, 2 additive
    gl.ActiveTexture(GL_TEXTURE0);
    for (const Batch& b : list) {
      if (pass == Pass::OpaqueDepthOnly && !b.opaque) continue;
      if (folded && b.dimmer) continue;
      gl.BindTexture(GL_TEXTURE_2D, b.texture);
      if (b.mode != mode) {
        mode = b.mode;
        gl.UseProgram(quadPrograms[mode].id);
      }
      if (folded) gl.Uniform4f(quadPrograms[mode].tint, b.tint.add.r, b.tint.add.g, b.tint.add.b, b.tint.mul);
      const int want = pass == Pass::OpaqueDepthOnly || b.opaque ? 0 : b.additive ? 2 : 1;
      if (want != blend) {
        if (want == 0) gl.Disable(GL_BLEND);
        else gl.Enable(GL_BLEND);
        if (want == 1) gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (want == 2) gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
        blend = want;
      }
      glm::vec4 c = b.clip.z >= 0 ? b.clip : viewport;
      gl.Scissor(origin.x + static_cast<GLint>(c.x), origin.y + static_cast<GLint>(c.y),
                 static_cast<GLsizei>(std::max(0.0f, c.z)), static_cast<GLsizei>(std::max(0.0f, c.w)));
      gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.count * 6), GL_UNSIGNED_INT,
                      reinterpret_cast<void*>(static_cast<uintptr_t>(b.first) * 6 * 4));
    }
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Scissor(origin.x + static_cast<GLint>(viewport.x), origin.y + static_cast<GLint>(viewport.y),
               static_cast<GLsizei>(viewport.z), static_cast<GLsizei>(viewport.w));
    gl.BindVertexArray(0);
  }

  void FlushQuads(const glm::mat4& viewProj, const glm::vec4& viewport) {
    if (!verts.empty()) {
      Upload(quadVao, quadVbo, quadCapacity);
      DrawBatches(batches, quadVao, viewProj, viewport, Pass::All);
    }
    verts.clear();
    batches.clear();
  }

  enum class LayerFilter { All, Texts, Quads };

  void DrawLayer(const Layer2D& layer, const glm::mat4& viewProj, const glm::vec4& viewport, const CameraView* cam,
                 LayerFilter filter = LayerFilter::All) {
    if (layer.items.empty()) return;
    order.clear();
    for (uint32_t i = 0; i < layer.items.size(); ++i) {
      const bool text = layer.items[i].kind == LayerItem::Kind::Text;
      if (filter == LayerFilter::Texts && !text) continue;
      if (filter == LayerFilter::Quads && text) continue;
      if (!cam || (cam->cullingMask & (1 << layer.items[i].layer))) order.push_back(i);
    }
    if (cam) {
      // World items: back to front from this camera.
      depth.assign(layer.items.size(), 0.0f);
      for (uint32_t i : order) {
        const LayerItem& it = layer.items[i];
        glm::vec3 p = it.kind == LayerItem::Kind::Text ? glm::vec3(layer.texts[it.first].model[3])
                                                      : layer.quads[it.first].corner[0];
        depth[i] = glm::length(p - cam->position);
      }
      std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return depth[a] > depth[b]; });
    }
    for (uint32_t i : order) AddItem(layer, layer.items[i]);
    FlushQuads(viewProj, viewport);
  }

  // The overlay canvases (over everything, in screen pixels), gathered before anything is drawn.
  // Each quad gets its own depth, nearer the later it is drawn, all nearer than the world. Its
  // opaque quads are drawn into the depth buffer first, so that whatever they hide (the street
  // under a panel, the dimmer and HUD under its card) fails the depth test instead of being
  // shaded; then the overlay is drawn in order, its opaque quads without blending. The picture is
  // the same: a hidden pixel is one an opaque quad paints over.
  GLuint overlayVao = 0, overlayVbo = 0;
  size_t overlayCapacity = 0;
  std::vector<Batch> overlayBatches;
  std::vector<const CanvasLayer*> overlays;
  bool overlayOccludes = false;
  Tint worldTint;  // of all the overlay's dimmers

  void GatherOverlay(const DrawList& list) {
    overlays.clear();
    for (size_t i = 0; i < list.canvasCount; ++i)
      if (!list.canvases[i].camera) overlays.push_back(&list.canvases[i]);
    std::stable_sort(overlays.begin(), overlays.end(), [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
    // Quad k of N takes the window depth (N - k) * step, below kOverlayDepth, mapped back through
    // the overlay's projection (z = 1000 * (1 - 2 * depth) for depths -1000..1000).
    size_t quads = 0;
    for (const CanvasLayer* c : overlays)
      for (const LayerItem& it : c->content.items) quads += it.kind == LayerItem::Kind::Text ? 1 : it.count;
    OverlayDepth depth{kOverlayDepth / static_cast<double>(quads + 1), quads};
    verts.clear();
    batches.clear();
    for (const CanvasLayer* c : overlays)
      for (const LayerItem& it : c->content.items) AddItem(c->content, it, &depth);
    // Worth a depth pass and a depth test on every overlay pixel only when the opaque parts
    // cover a good share of the screen (a card, a full-screen panel); small ones just skip blending.
    double opaqueArea = 0;
    for (const Batch& b : batches)
      if (b.opaque)
        for (uint32_t q = b.first; q < b.first + b.count; ++q) {
          const QuadVertex* v = &verts[static_cast<size_t>(q) * 4];
          const glm::vec2 e1(v[1].pos - v[0].pos), e2(v[3].pos - v[0].pos);
          opaqueArea += std::abs(e1.x * e2.y - e1.y * e2.x);
        }
    overlayOccludes = opaqueArea >= kOccluderShare * static_cast<double>(Screen::width()) * Screen::height();
    // Each batch's tint from the dimmers after it; the world's from all of them.
    Tint over;
    for (size_t i = batches.size(); i-- > 0;) {
      Batch& b = batches[i];
      b.tint = over;
      if (b.additive) b.tint.add = glm::vec3(0.0f);  // added light is only darkened
      if (b.dimmer) over.Under(b.dimmerColor);
    }
    worldTint = over;
    overlayBatches.swap(batches);
    batches.clear();
    if (!verts.empty()) Upload(overlayVao, overlayVbo, overlayCapacity);
    verts.clear();
  }

  // The world's pictures and their depth buffer, the size of the window.
  bool SizeWorldTargets() {
    if (worldSize == window) return worldTargetsOk;
    if (!worldDepth) {
      gl.GenRenderbuffers(1, &worldDepth);
      for (Target* t : {&stillTarget, &frameTargets[0], &frameTargets[1]}) {
        gl.GenFramebuffers(1, &t->fbo);
        gl.GenTextures(1, &t->color);
      }
    }
    gl.BindRenderbuffer(GL_RENDERBUFFER, worldDepth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, window.x, window.y);
    bool complete = true;
    for (Target* t : {&stillTarget, &frameTargets[0], &frameTargets[1]}) {
      gl.BindTexture(GL_TEXTURE_2D, t->color);
      gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, window.x, window.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      gl.BindFramebuffer(GL_FRAMEBUFFER, t->fbo);
      gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->color, 0);
      gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, worldDepth);
      complete = complete && gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    worldSize = window;
    worldTargetsOk = complete;
    stillValid = false;
    return complete;
  }

  void SwapIfPending() {
    if (!swapPending) return;
    swapPending = false;
    if (present) present(presentContext);
  }

  // Which part of the world a pass draws: all of it, what stands still (the cameras' clears,
  // the meshes and the labels), or what moves on it every frame (particles, camera canvases).
  enum class WorldPart { All, Still, Moving };

  // `area`: for the moving part, the view pixels it may touch (the camera's viewport otherwise).
  void DrawWorld(const DrawList& list, const glm::mat4& ortho, const glm::vec4& full, WorldPart part,
                 const glm::vec4* area = nullptr) {
    if (part != WorldPart::Moving) {
      gl.Disable(GL_SCISSOR_TEST);
      gl.Viewport(0, 0, window.x, window.y);
      gl.ClearColor(0, 0, 0, 1);
      gl.DepthMask(GL_TRUE);
      gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    gl.Enable(GL_SCISSOR_TEST);
    gl.FrontFace(GL_CW);  // front faces wind clockwise on screen in our left-handed world
    gl.CullFace(GL_BACK);
    const LayerFilter worldItems = part == WorldPart::All    ? LayerFilter::All
                                   : part == WorldPart::Still ? LayerFilter::Texts
                                                              : LayerFilter::Quads;
    for (const CameraView& cam : list.cameras) {
      const glm::vec4 clip = area ? *area : cam.viewport;
      Viewport(cam.viewport);
      gl.Scissor(origin.x + static_cast<GLint>(clip.x), origin.y + static_cast<GLint>(clip.y),
                 static_cast<GLsizei>(clip.z), static_cast<GLsizei>(clip.w));
      gl.Enable(GL_DEPTH_TEST);
      gl.DepthRange(kOverlayDepth, 1.0f);  // the world stays behind every overlay item
      gl.DepthFunc(GL_LEQUAL);
      if (part != WorldPart::Moving) {
        gl.DepthMask(GL_TRUE);
        if (cam.clear == 0) {
          gl.ClearColor(cam.background.r, cam.background.g, cam.background.b, cam.background.a);
          gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (cam.clear == 1) {
          gl.Clear(GL_DEPTH_BUFFER_BIT);
        }
        if (overlayOccludes && cam.clear <= 1 && part == WorldPart::All) {
          // What the overlay's opaque parts will hide, into the depth buffer.
          Viewport(full);
          gl.Disable(GL_CULL_FACE);
          gl.DepthFunc(GL_ALWAYS);
          gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
          gl.DepthRange(0.0f, 1.0f);
          DrawBatches(overlayBatches, overlayVao, ortho, full, Pass::OpaqueDepthOnly);
          gl.DepthRange(kOverlayDepth, 1.0f);
          gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
          Viewport(cam.viewport);
          gl.Scissor(origin.x + static_cast<GLint>(cam.viewport.x), origin.y + static_cast<GLint>(cam.viewport.y),
                     static_cast<GLsizei>(cam.viewport.z), static_cast<GLsizei>(cam.viewport.w));
          gl.DepthFunc(GL_LEQUAL);
        }
        gl.Enable(GL_CULL_FACE);
        gl.Disable(GL_BLEND);
        DrawMeshes(list, cam, false);
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl.DepthMask(GL_FALSE);
        DrawMeshes(list, cam, true);
      }
      gl.Enable(GL_BLEND);
      gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      gl.DepthMask(GL_FALSE);
      gl.Disable(GL_CULL_FACE);
      glm::mat4 vp = cam.projection * cam.view;
      DrawLayer(list.world, vp, clip, &cam, worldItems);
      gl.Disable(GL_DEPTH_TEST);
      if (part == WorldPart::Still) continue;
      mine.clear();
      for (size_t i = 0; i < list.canvasCount; ++i)
        if (list.canvases[i].camera == cam.camera) mine.push_back(&list.canvases[i]);
      std::stable_sort(mine.begin(), mine.end(), [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
      for (const CanvasLayer* c : mine) DrawLayer(c->content, vp, clip, nullptr);
    }
    gl.DepthRange(0.0f, 1.0f);
    gl.Disable(GL_CULL_FACE);
  }

  // A picture the size of the window onto the framebuffer bound, texel for pixel; with `area`,
  // only those view pixels; `tested`: not where the depth buffer already holds something nearer
  // (the overlay's opaque quads).
  void Copy(GLuint texture, const glm::vec4* area = nullptr, bool tested = false, const Tint& tint = Tint{}) {
    if (area) {
      gl.Enable(GL_SCISSOR_TEST);
      gl.Scissor(origin.x + static_cast<GLint>(area->x), origin.y + static_cast<GLint>(area->y),
                 static_cast<GLsizei>(area->z), static_cast<GLsizei>(area->w));
    } else {
      gl.Disable(GL_SCISSOR_TEST);
    }
    if (tested) {
      gl.Enable(GL_DEPTH_TEST);
      gl.DepthFunc(GL_LEQUAL);
      gl.DepthMask(GL_FALSE);
    } else {
      gl.Disable(GL_DEPTH_TEST);
    }
    gl.Disable(GL_BLEND);
    gl.Viewport(0, 0, window.x, window.y);
    gl.UseProgram(copyProgram.id);
    gl.Uniform1i(copyProgram.tex, 0);
    gl.Uniform4f(copyProgram.tint, tint.add.r, tint.add.g, tint.add.b, tint.mul);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.BindVertexArray(copyVao);
    gl.DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    gl.BindVertexArray(0);
  }

  // The view pixels the moving part of the world may touch, as a rectangle (x, y, width, height);
  // none when nothing moves. Particles are measured through the camera; camera canvases, or a
  // particle behind the camera, take the whole viewport.
  static std::optional<glm::vec4> MovingArea(const DrawList& list, const CameraView& cam) {
    for (size_t i = 0; i < list.canvasCount; ++i)
      if (list.canvases[i].camera == cam.camera && !list.canvases[i].content.items.empty()) return cam.viewport;
    const glm::mat4 vp = cam.projection * cam.view;
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    bool any = false;
    for (const LayerItem& it : list.world.items) {
      if (it.kind != LayerItem::Kind::Quads || !(cam.cullingMask & (1 << it.layer))) continue;
      for (uint32_t q = it.first; q < it.first + it.count && q < list.world.quads.size(); ++q)
        for (const glm::vec3& corner : list.world.quads[q].corner) {
          const glm::vec4 c = vp * glm::vec4(corner, 1.0f);
          if (c.w <= 1e-4f) return cam.viewport;
          const glm::vec2 p = glm::vec2(cam.viewport.x, cam.viewport.y) +
                              (glm::vec2(c) / c.w * 0.5f + 0.5f) * glm::vec2(cam.viewport.z, cam.viewport.w);
          lo = glm::min(lo, p);
          hi = glm::max(hi, p);
          any = true;
        }
    }
    if (!any) return std::nullopt;
    // A pixel of margin for the edges' rounding, then inside the viewport.
    lo = glm::max(glm::floor(lo) - 1.0f, glm::vec2(cam.viewport.x, cam.viewport.y));
    hi = glm::min(glm::ceil(hi) + 1.0f, glm::vec2(cam.viewport.x + cam.viewport.z, cam.viewport.y + cam.viewport.w));
    if (hi.x <= lo.x || hi.y <= lo.y) return std::nullopt;
    return glm::vec4(lo, hi - lo);
  }

  void Render(const DrawList& list) {
    SwapIfPending();
    ReleaseQueued();
    glm::vec4 full(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    const glm::mat4 ortho = glm::ortho(0.0f, full.z, 0.0f, full.w, -1000.0f, 1000.0f);
    GatherOverlay(list);
    if (list.cameras.size() == 1 && SizeWorldTargets()) {
      // What stands still is drawn once it has stood still for a frame, and then only copied for as
      // long as it stays so; what moves is drawn over a copy of it, where it is.
      const uint64_t key = StillKey(list);
      const bool same = key == lastStillKey;
      lastStillKey = key;
      if (same) {
        if (!stillValid || stillKey != key) {
          gl.BindFramebuffer(GL_FRAMEBUFFER, stillTarget.fbo);
          DrawWorld(list, ortho, full, WorldPart::Still);
          stillKey = key;
          stillValid = true;
        }
        const std::optional<glm::vec4> moving = MovingArea(list, list.cameras.front());
        const Target* frame = moving ? &NextFrameTarget() : nullptr;
        if (moving) {
          gl.BindFramebuffer(GL_FRAMEBUFFER, frame->fbo);
          Copy(stillTarget.color, &*moving);
          DrawWorld(list, ortho, full, WorldPart::Moving, &*moving);
        }
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        if (overlayOccludes) {
          // The overlay's opaque quads into the window's depth buffer first: the copied world,
          // the dimmer and the HUD under a card then fail the depth test instead of being drawn.
          gl.Disable(GL_SCISSOR_TEST);
          gl.DepthMask(GL_TRUE);
          gl.Clear(GL_DEPTH_BUFFER_BIT);
          gl.Enable(GL_SCISSOR_TEST);
          gl.Enable(GL_DEPTH_TEST);
          gl.DepthRange(0.0f, 1.0f);
          Viewport(full);
          gl.DepthFunc(GL_ALWAYS);
          gl.ColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
          DrawBatches(overlayBatches, overlayVao, ortho, full, Pass::OpaqueDepthOnly);
          gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        // The dimmers are folded into what they cover: the world is copied dimmed.
        Copy(stillTarget.color, nullptr, overlayOccludes, worldTint);
        if (moving) Copy(frame->color, &*moving, overlayOccludes, worldTint);
        DrawOverlay(full, ortho, overlayOccludes, true);
        return;
      }
    } else {
      // Cameras drawn one over another keep their order: all of the world, every frame.
      lastStillKey = 0;
    }
    // A world that changes: drawn straight onto the window (a picture drawn and copied in the
    // same frame would wait for the renderer's threads to finish it).
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    DrawWorld(list, ortho, full, WorldPart::All);
    DrawOverlay(full, ortho, overlayOccludes);
  }

  // The overlay over the world on the window, in order. `tested`: the overlay's opaque quads are
  // in the window's depth buffer, and whatever they hide of the overlay itself (the dimmer and HUD
  // under a card) fails the depth test instead of being shaded. `folded`: see DrawBatches.
  void DrawOverlay(const glm::vec4& full, const glm::mat4& ortho, bool tested, bool folded = false) {
    gl.DepthRange(0.0f, 1.0f);
    gl.Enable(GL_SCISSOR_TEST);
    Viewport(full);
    gl.Scissor(origin.x, origin.y, Screen::width(), Screen::height());
    gl.Disable(GL_CULL_FACE);
    gl.DepthMask(GL_FALSE);
    if (tested) {
      gl.Enable(GL_DEPTH_TEST);
      gl.DepthFunc(GL_LEQUAL);
    } else {
      gl.Disable(GL_DEPTH_TEST);
    }
    gl.Enable(GL_BLEND);
    if (!overlayBatches.empty()) DrawBatches(overlayBatches, overlayVao, ortho, full, Pass::All, folded);
    gl.Disable(GL_DEPTH_TEST);
    gl.DepthMask(GL_TRUE);
  }
  std::vector<const CanvasLayer*> mine;
};

GlDevice::GlDevice() : _impl(std::make_unique<GlDeviceImpl>()) {}
GlDevice::~GlDevice() {
  // Its objects die with its context: forget the releases still queued for it.
  std::lock_guard lock(GpuReleaseQueue::mutex());
  auto& q = GpuReleaseQueue::items();
  uint32_t gen = _impl->generation;
  q.erase(std::remove_if(q.begin(), q.end(), [gen](const GpuRelease& r) { return r.slot.device == gen; }), q.end());
}

std::unique_ptr<GlDevice> GlDevice::Create(GlLoader loader, bool gles, std::string* error) {
  auto d = std::unique_ptr<GlDevice>(new GlDevice());
  d->_impl->gles = gles;
  std::string missing;
  if (!d->_impl->gl.Load(loader, &missing)) {
    if (error) *error = "OpenGL function " + missing + " is missing";
    return nullptr;
  }
  std::string why;
  if (!d->_impl->Init(&why)) {
    if (error) *error = why;
    return nullptr;
  }
  return d;
}

void GlDevice::Render(const DrawList& list) { _impl->Render(list); }

bool GlDevice::ReadPixels(ImageRgba& out) {
  int w = Screen::width(), h = Screen::height();
  out.width = w;
  out.height = h;
  std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
  _impl->gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
  _impl->gl.ReadPixels(_impl->origin.x, _impl->origin.y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  out.pixels.resize(raw.size());
  for (int y = 0; y < h; ++y)  // GL rows run bottom to top
    std::memcpy(&out.pixels[static_cast<size_t>(y) * w * 4], &raw[static_cast<size_t>(h - 1 - y) * w * 4],
                static_cast<size_t>(w) * 4);
  return _impl->gl.GetError() == GL_NO_ERROR;
}

void GlDevice::Present() {
  GlDeviceImpl& d = *_impl;
  if (!d.finishEachFrame) {
    if (d.present) d.present(d.presentContext);
    return;
  }
  if (d.lastFrame) {
    d.gl.ClientWaitSync(d.lastFrame, GL_SYNC_FLUSH_COMMANDS_BIT, GL_TIMEOUT_IGNORED);
    d.gl.DeleteSync(d.lastFrame);
    d.lastFrame = nullptr;
  }
  d.lastFrame = d.gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  d.gl.Flush();  // to the renderer's threads now
  d.swapPending = true;
}

void GlDevice::SetWindow(glm::ivec2 windowSize, glm::ivec2 viewOrigin) {
  _impl->window = windowSize;
  _impl->origin = viewOrigin;
}

void GlDevice::SetPresent(void (*present)(void*), void* context) {
  _impl->present = present;
  _impl->presentContext = context;
}

}  // namespace runtime
