#include "runtime/render/GlShaders.h"

namespace runtime {
namespace {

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

GLuint Compile(const GlContext& c, GLenum type, const char* body, const char* defines, std::string* error) {
  const Gl& gl = c.gl;
  std::string src = c.gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
  if (c.gles && type == GL_FRAGMENT_SHADER) src = "#version 300 es\nprecision mediump float;\n";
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

GLuint Link(const GlContext& c, const char* vs, const char* fs, std::string* error, const char* defines = "") {
  const Gl& gl = c.gl;
  GLuint v = Compile(c, GL_VERTEX_SHADER, vs, defines, error);
  GLuint f = v ? Compile(c, GL_FRAGMENT_SHADER, fs, defines, error) : 0;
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

bool LinkMesh(const GlContext& c, MeshProgram& p, const char* defines, std::string* error) {
  const Gl& gl = c.gl;
  p.id = Link(c, kMeshVs, kMeshFs, error, defines);
  if (!p.id) return false;
  p.viewProj = gl.GetUniformLocation(p.id, "uViewProj");
  p.tex = gl.GetUniformLocation(p.id, "uTex");
  p.lit = gl.GetUniformLocation(p.id, "uLit");
  p.lightDir = gl.GetUniformLocation(p.id, "uLightDir");
  p.lightColor = gl.GetUniformLocation(p.id, "uLightColor");
  p.ambient = gl.GetUniformLocation(p.id, "uAmbient");
  return true;
}

}  // namespace

bool GlPrograms::Build(const GlContext& c, std::string* error) {
  const Gl& gl = c.gl;
  if (!LinkMesh(c, cornerMesh, "", error) || !LinkMesh(c, pixelTextureMesh, "#define PIXEL_TEXTURE\n", error))
    return false;
  const char* quadDefines[3] = {"", "#define GREY\n", "#define TEXT\n"};
  for (int m = 0; m < 3; ++m) {
    QuadProgram& q = quad[m];
    q.id = Link(c, kQuadVs, kQuadFs, error, quadDefines[m]);
    if (!q.id) return false;
    q.viewProj = gl.GetUniformLocation(q.id, "uViewProj");
    q.tex = gl.GetUniformLocation(q.id, "uTex");
    q.tint = gl.GetUniformLocation(q.id, "uTint");
  }
  copy.id = Link(c, kCopyVs, kCopyFs, error);
  if (!copy.id) return false;
  copy.tex = gl.GetUniformLocation(copy.id, "uTex");
  copy.tint = gl.GetUniformLocation(copy.id, "uTint");
  return true;
}

}  // namespace runtime
