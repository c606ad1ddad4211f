// render_bench: a board-like frame (60 cars of 5 boxes with six labels each, a street of 40
// boxes, smoke particles, a canvas with 80 UI elements) drawn by our renderer, against the same
// triangles drawn by one tight hand-written GL loop in the same process: the floor for this
// driver. The two take turns, a few frames each, round after round, and the medians of their
// rounds are compared, so that whatever else the machine does falls on both alike. Runs with
// SDL's offscreen video driver when no display is set.
// Last line: "render efficiency: X.XX" (our frames per second over the floor's).
#include <GL/glcorearb.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

#include "runtime/app/WindowHost.h"
#include "runtime/core/Core.h"
#include "runtime/input/Input.h"
#include "runtime/render/Camera.h"
#include "runtime/render/DrawList.h"
#include "runtime/render/Light.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/ParticleSystem.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/render/Screen.h"
#include "runtime/render/TextEngine.h"
#include "runtime/render/TextMesh.h"
#include "runtime/render/Texture.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"

namespace {
using runtime::GameObject;
using Clock = std::chrono::steady_clock;

// Fills the current scene with a layout that is the same on each run, as no random number is used
// here. The cars stay top-level objects named "enemy_car", because main finds them by that name
// among the scene's roots in order to turn them. Renaming them or giving them a parent would leave
// the board still.
void BuildBoard() {
  auto* camGo = GameObject::Create("GameCamera");
  auto& cam = camGo->AddComponent<runtime::Camera>();
  cam.isMain = true;
  camGo->transform().SetPosition({0, 9, -9});
  camGo->transform().SetEulerAngles({38, 0, 0});
  GameObject::Create("Light")->AddComponent<runtime::Light>().transform().SetEulerAngles({50, 30, 0});
  for (int i = 0; i < 40; ++i) {
    auto* s = GameObject::Create("street");
    s->AddComponent<runtime::MeshRenderer>().material()->SetColor({0.35f, 0.36f, 0.4f, 1});
    // Pieces come in fours: the first two are 0.4 wide strips at x -3.2 and 3.2, the next two 6.0
    // wide slabs at x 0. Each step of i moves 0.9 along z, which is also the piece's z scale.
    s->transform().SetPosition({(i % 2 ? 3.2f : -3.2f) * (i % 4 < 2 ? 1.0f : 0.0f), -0.6f, static_cast<float>(i) * 0.9f});
    s->transform().SetLocalScale({i % 4 < 2 ? 0.4f : 6.0f, 0.2f, 0.9f});
  }
  const glm::vec3 parts[5][2] = {{{0, 0, 0}, {1, 0.5f, 2}},        {{0, 0.45f, -0.1f}, {0.8f, 0.4f, 1}},
                                 {{-0.45f, -0.2f, 0.6f}, {0.2f, 0.3f, 0.3f}}, {{0.45f, -0.2f, 0.6f}, {0.2f, 0.3f, 0.3f}},
                                 {{0, -0.2f, -0.7f}, {1.1f, 0.3f, 0.3f}}};
  for (int c = 0; c < 60; ++c) {
    auto* car = GameObject::Create("enemy_car");
    // Six cars to a row and ten rows; c / 6 must stay an integer division or the rows would slant.
    // Car 13 is column 1, row 2: x = -1.45, z = 7.2.
    car->transform().SetPosition({-2.4f + static_cast<float>(c % 6) * 0.95f, 0, 2.0f + static_cast<float>(c / 6) * 2.6f});
    // The headings differ from car to car: 0, 37, 74 degrees and so on, with car 10 wrapping from
    // 370 to 10.
    car->transform().SetEulerAngles({0, static_cast<float>(c * 37 % 360), 0});
    for (auto& p : parts) {
      auto* b = GameObject::Create("box");
      b->transform().SetParent(&car->transform(), false);
      b->transform().SetLocalPosition(p[0]);
      b->transform().SetLocalScale(p[1]);
      b->AddComponent<runtime::MeshRenderer>().material()->SetColor(
          {0.3f + 0.1f * static_cast<float>(c % 7), 0.4f, 0.9f - 0.1f * static_cast<float>(c % 5), 1});
    }
    // Position and Euler angles of the six labels. Each offset is 0.01 more than half the body's
    // scale of 1 x 0.5 x 2 (0.51, 0.26, 1.01), which keeps the text off the plane of the face,
    // where the two would fight in the depth test.
    const glm::vec3 faces[6][2] = {{{-0.51f, 0, 0}, {0, 90, 0}}, {{0.51f, 0, 0}, {0, -90, 0}}, {{0, 0.26f, 0}, {90, 0, 0}},
                                   {{0, -0.26f, 0}, {-90, 0, 0}}, {{0, 0, 1.01f}, {0, 180, 0}}, {{0, 0, -1.01f}, {0, 0, 0}}};
    for (auto& f : faces) {
      auto* l = GameObject::Create("Value");
      l->transform().SetParent(&car->transform(), false);
      l->transform().SetLocalPosition(f[0]);
      l->transform().SetLocalEulerAngles(f[1]);
      auto& tm = l->AddComponent<runtime::TextMesh>();
      // Powers of two from 4 (c % 10 = 0) to 2048 (c % 10 = 9), so the labels have one to four
      // digits.
      tm.text = std::to_string(4 << (c % 10));
      tm.characterSize = 0.4f;
    }
  }
  auto* fx = GameObject::Create("CarSmoke");
  auto& ps = fx->AddComponent<runtime::ParticleSystem>();
  ps.looping = true;
  // With lifetimes averaging 1.0, this rate settles at about 150 live particles once the first
  // ones begin to expire.
  ps.rateOverTime = 150;
  ps.startLifetime = {0.8f, 1.2f};
  ps.startColor = {0.8f, 0.8f, 0.8f, 0.7f};
  fx->transform().SetPosition({0, 0, 1});
  fx->transform().SetEulerAngles({-80, 0, 0});

  auto* canvasGo = GameObject::Create("Canvas");
  canvasGo->AddComponent<runtime::Canvas>();
  for (int i = 0; i < 80; ++i) {
    auto* n = GameObject::Create("ui");
    n->transform().SetParent(&canvasGo->transform(), false);
    auto& rt = n->AddComponent<runtime::RectTransform>();
    rt.SetSizeDelta({i % 2 ? 160.0f : 120.0f, 60});
    // Eight columns, 128 apart. Both divisions are integer ones: i / 8 is the row, and i / 40
    // drops the second half by 1200. Rows 0 to 4 run from y 900 down to 620, rows 5 to 9 from -650
    // down to -930, leaving the middle of the screen free.
    rt.SetAnchoredPosition({-450.0f + static_cast<float>(i % 8) * 128, 900.0f - static_cast<float>(i / 8) * 70 - (i / 40) * 1200});
    if (i % 2) {
      auto& t = n->AddComponent<runtime::Text>();
      t.text = "x" + std::to_string(i * 13);
      t.fontSize = 36;
      t.alignment = runtime::TextAnchor::MiddleCenter;
    } else {
      n->AddComponent<runtime::Image>().color = {1, 0.8f, 0.2f, 0.9f};
    }
  }
}

// --- the floor: the frame's triangles, transformed once, drawn by a plain GL loop -------------

#define GLF(X)                                                                                          \
  X(PFNGLCLEARPROC, Clear) X(PFNGLCLEARCOLORPROC, ClearColor) X(PFNGLENABLEPROC, Enable)                \
  X(PFNGLDISABLEPROC, Disable) X(PFNGLBLENDFUNCPROC, BlendFunc) X(PFNGLDEPTHMASKPROC, DepthMask)        \
  X(PFNGLVIEWPORTPROC, Viewport) X(PFNGLGENBUFFERSPROC, GenBuffers) X(PFNGLBINDBUFFERPROC, BindBuffer)  \
  X(PFNGLBUFFERDATAPROC, BufferData) X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                       \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray) X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray) \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer) X(PFNGLDRAWARRAYSPROC, DrawArrays)               \
  X(PFNGLCREATESHADERPROC, CreateShader) X(PFNGLSHADERSOURCEPROC, ShaderSource)                         \
  X(PFNGLCOMPILESHADERPROC, CompileShader) X(PFNGLCREATEPROGRAMPROC, CreateProgram)                     \
  X(PFNGLATTACHSHADERPROC, AttachShader) X(PFNGLLINKPROGRAMPROC, LinkProgram)                           \
  X(PFNGLUSEPROGRAMPROC, UseProgram) X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                 \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv) X(PFNGLFINISHPROC, Finish) X(PFNGLSCISSORPROC, Scissor)   \
  X(PFNGLGENTEXTURESPROC, GenTextures) X(PFNGLBINDTEXTUREPROC, BindTexture) X(PFNGLTEXIMAGE2DPROC, TexImage2D) \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)
// The GLF list is expanded twice, once to declare a null pointer per function and once to fill it,
// so a new GL call needs just one new entry there. Load must run with a GL context current, before
// any pointer is called.
struct Gl {
#define X(t, n) t n = nullptr;
  GLF(X)
#undef X
  void Load() {
// The entry's name is turned into text and joined to the prefix: Clear is looked up as "glClear".
#define X(t, n) n = reinterpret_cast<t>(SDL_GL_GetProcAddress("gl" #n));
    GLF(X)
#undef X
  }
};

// One interleaved vertex of ten floats, 40 bytes. The byte offsets 0, 12 and 24 in Floor::Build
// depend on this member order, so change both together.
struct V {
  glm::vec3 p, n;
  glm::vec4 c;
};

// The version line is put in front here because GLSL wants it before any other statement. The
// string s may die when the lambda returns, since glShaderSource copies the text.
GLuint Program(Gl& gl, const char* vs, const char* fs) {
  auto sh = [&](GLenum type, const char* src) {
    std::string s = std::string("#version 330 core\n") + src;
    const char* p = s.c_str();
    GLuint id = gl.CreateShader(type);
    gl.ShaderSource(id, 1, &p, nullptr);
    gl.CompileShader(id);
    return id;
  };
  GLuint p = gl.CreateProgram();
  gl.AttachShader(p, sh(GL_VERTEX_SHADER, vs));
  gl.AttachShader(p, sh(GL_FRAGMENT_SHADER, fs));
  gl.LinkProgram(p);
  return p;
}

// Holds two vertex sets: index 0 is the 3D world drawn with vp3, index 1 the canvas overlay drawn
// with vp2. Build copies one frame's draw list into static buffers, so later scene changes do not
// reach it; Frame then only replays them and must come after Build.
struct Floor {
  Gl gl;
  GLuint vao[2] = {}, prog = 0;
  GLsizei count[2] = {};
  glm::mat4 vp3{1}, vp2{1};

  void Build(const runtime::DrawList& list) {
    gl.Load();
    std::vector<V> solid, quads;
    for (const auto& m : list.meshes) {
      // The inverse transpose keeps normals perpendicular under uneven scale. For a scale of (1,
      // 0.5, 2) it multiplies normals by (1, 2, 0.5), where the model matrix would tilt them.
      // Lengths change, so the fragment shader normalizes.
      glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m.model)));
      // Indices are expanded into plain triangles, repeating shared vertices, because Frame draws
      // without an index buffer.
      for (uint32_t i : m.mesh->triangles())
        solid.push_back({glm::vec3(m.model * glm::vec4(m.mesh->vertices()[i], 1)), nm * m.mesh->normals()[i], m.color});
    }
    // Corners must go round the quad in order, as it is split into triangles 0-1-2 and 0-2-3. The
    // fixed normal gives all quads the same light in the shader: 0.4 * 0.55 + 0.5 = 0.72 of their
    // colour.
    auto quad = [&](const glm::vec3* c, glm::vec4 col) {
      for (int k : {0, 1, 2, 0, 2, 3}) quads.push_back({c[k], {0, 0, -1}, col});
    };
    auto layerQuads = [&](const runtime::Layer2D& layer, bool world) {
      for (const auto& q : layer.quads) quad(q.corner, q.color);
      // A label becomes one quad, however many characters it has: the measured pixel size is
      // scaled to layer units and centred in the box. In a box 160 wide, text 100 wide starts 30
      // from the edge; text wider than the box overhangs equally on both sides.
      for (const auto& t : layer.texts) {
        runtime::TextRequest r;
        r.text = t.text;
        r.sizePx = t.rasterSize;
        glm::vec2 s = runtime::TextEngine::Current().Measure(r) * t.unitsPerPixel;
        glm::vec2 o = t.boxMin + (t.boxSize - s) * 0.5f;
        glm::vec3 c[4] = {glm::vec3(t.model * glm::vec4(o, 0, 1)), glm::vec3(t.model * glm::vec4(o.x + s.x, o.y, 0, 1)),
                          glm::vec3(t.model * glm::vec4(o + s, 0, 1)), glm::vec3(t.model * glm::vec4(o.x, o.y + s.y, 0, 1))};
        quad(c, t.color);
      }
      (void)world;
    };
    layerQuads(list.world, true);
    std::vector<V> overlay;
    // The quad lambda always appends to quads, so the world quads are parked in overlay while the
    // canvases are gathered, and the second swap puts each set under its own name.
    std::swap(overlay, quads);
    for (size_t i = 0; i < list.canvasCount; ++i) layerQuads(list.canvases[i].content, false);
    std::swap(overlay, quads);
    // World quads go with the 3D pass's view; overlay quads with a screen projection.
    solid.insert(solid.end(), quads.begin(), quads.end());
    // Needs a list with at least one camera, hence from a frame run after BuildBoard. Both
    // matrices are fixed here; a later change of camera or window size would not be followed.
    vp3 = list.cameras[0].projection * list.cameras[0].view;
    vp2 = glm::ortho(0.0f, static_cast<float>(runtime::Screen::width()), 0.0f, static_cast<float>(runtime::Screen::height()));
    // The same per-pixel work as ours: a texture read and the light, on pre-transformed triangles.
    prog = Program(gl,
                   "layout(location=0) in vec3 p; layout(location=1) in vec3 n; layout(location=2) in vec4 c;"
                   "uniform mat4 vp; out vec4 vc; out vec3 vn; out vec2 vu;"
                   "void main(){ vc = c; vn = n; vu = p.xy; gl_Position = vp*vec4(p,1.0);}",
                   "in vec4 vc; in vec3 vn; in vec2 vu; uniform sampler2D t; out vec4 o;"
                   "void main(){ vec3 nn = normalize(vn); float d = max(dot(nn, vec3(-0.3,0.8,-0.5)),0.0);"
                   "vec4 c = texture(t, vu) * vc; c.rgb *= vec3(0.4)*(0.55+0.45*nn.y) + vec3(d); o = c; }");
    GLuint tex;
    const uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    gl.GenTextures(1, &tex);
    gl.BindTexture(GL_TEXTURE_2D, tex);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter reads mipmaps. With only level 0 uploaded, the texture would
    // count as incomplete without this line.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    std::vector<V>* sets[2] = {&solid, &overlay};
    // The buffer is bound before the attribute pointers are set, because each pointer call stores
    // the buffer bound at that moment in the current vertex array. Frame can then bind the vertex
    // array alone.
    for (int s = 0; s < 2; ++s) {
      GLuint vbo;
      gl.GenVertexArrays(1, &vao[s]);
      gl.BindVertexArray(vao[s]);
      gl.GenBuffers(1, &vbo);
      gl.BindBuffer(GL_ARRAY_BUFFER, vbo);
      gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sets[s]->size() * sizeof(V)), sets[s]->data(), GL_STATIC_DRAW);
      for (GLuint a = 0; a < 3; ++a) gl.EnableVertexAttribArray(a);
      gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(0));
      gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(12));
      gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<void*>(24));
      count[s] = static_cast<GLsizei>(sets[s]->size());
    }
    // Unbound so that later attribute calls elsewhere cannot alter the overlay's vertex array.
    gl.BindVertexArray(0);
  }

  // Shares its GL context with our renderer, which may have run just before, so the switches,
  // blend mode and viewport are set again on each call.
  void Frame(SDL_Window* w) {
    gl.Disable(GL_SCISSOR_TEST);
    gl.Disable(GL_CULL_FACE);  // our renderer draws every face too
    gl.Viewport(0, 0, runtime::Screen::width(), runtime::Screen::height());
    gl.ClearColor(0.2f, 0.3f, 0.5f, 1);
    // Must precede the clear: with depth writes off, glClear would leave the old depth values in
    // place.
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.UseProgram(prog);
    GLint loc = gl.GetUniformLocation(prog, "vp");
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.UniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(vp3));
    gl.BindVertexArray(vao[0]);
    gl.DrawArrays(GL_TRIANGLES, 0, count[0]);
    // The overlay is layered purely by the order in its buffer, so later canvases cover earlier
    // ones.
    gl.Disable(GL_DEPTH_TEST);
    gl.UniformMatrix4fv(loc, 1, GL_FALSE, glm::value_ptr(vp2));
    gl.BindVertexArray(vao[1]);
    gl.DrawArrays(GL_TRIANGLES, 0, count[1]);
    // Waits for the GPU, so the measured time covers the drawing itself and not just the queuing
    // of commands; ourFrame waits in the same way.
    gl.Finish();
    SDL_GL_SwapWindow(w);
  }
};
}  // namespace

int main() {
  // The environment must be settled before host.Open, where the window is made. Values already set
  // by the user are kept.
  if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
  runtime::Scene scene;
  runtime::AppOptions options;
  runtime::WindowHost host;
  std::string error;
  // On failure the result line is still printed, as 0.00, so a reader of the last line finds a
  // number; the exit code is 1.
  if (!host.Open(scene, options, &error)) {
    std::printf("render_bench: no OpenGL window (%s)\nrender efficiency: 0.00\n", error.c_str());
    return 1;
  }
  BuildBoard();
  scene.Advance(0.5f, 60);  // warm up: textures, text atlas, particles in flight
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  auto* render = host.systems().render;
  auto& fin = *reinterpret_cast<PFNGLFINISHPROC>(SDL_GL_GetProcAddress("glFinish"));

  std::vector<runtime::Transform*> cars;
  for (GameObject* g : scene.Roots())
    if (g->name() == "enemy_car") cars.push_back(&g->transform());
  // A fixed step of 1/60 advances the scene equally per frame however long the frame took. Turning
  // the cars also moves their boxes and labels, so the frame includes that transform work.
  const auto ourFrame = [&] {
    for (size_t c = 0; c < cars.size(); ++c) cars[c]->Rotate({0, 0.5f, 0});  // the board moves
    scene.RunFrame(1.0f / 60);
    fin();
  };
  // Order matters: our frame fills the draw list that Build reads, and one floor frame runs
  // untimed so that its first-use costs stay out of the rounds.
  ourFrame();
  Floor floorLoop;
  floorLoop.Build(render->lastDrawList());
  floorLoop.Frame(window);

  // Rounds of a few frames of each side; which goes first alternates.
  constexpr int kRounds = 40;
  constexpr int kFramesPerTurn = 6;
  // ours has one entry per frame (240 in all) for the percentiles; the other two have one average
  // per turn (40 each) for the ratio.
  std::vector<double> ours, oursRounds, floorRounds;  // seconds a frame
  const auto turn = [&](bool mine) {
    const auto start = Clock::now();
    for (int f = 0; f < kFramesPerTurn; ++f) {
      const auto t0 = Clock::now();
      if (mine) {
        ourFrame();
        ours.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
      } else {
        floorLoop.Frame(window);
      }
    }
    (mine ? oursRounds : floorRounds).push_back(std::chrono::duration<double>(Clock::now() - start).count() / kFramesPerTurn);
  };
  // Even rounds run ours first, odd rounds the floor, so neither side always follows the other.
  for (int round = 0; round < kRounds; ++round) {
    turn(round % 2 == 0);
    turn(round % 2 != 0);
  }
  // Takes a copy, so sorting leaves the caller's samples in order. The index is rounded down
  // without interpolation: of 40 values, p 0.5 picks index 19; of 240, p 0.99 picks index 236. The
  // vector must not be empty, or size() - 1 wraps round.
  auto pct = [](std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
  };
  const double oursFps = 1.0 / pct(oursRounds, 0.5), floorFps = 1.0 / pct(floorRounds, 0.5);
  // Fetched again after the rounds, so the printed counts describe our last frame, not the one the
  // floor was built from.
  const auto& list = render->lastDrawList();
  size_t uiItems = 0;
  for (size_t i = 0; i < list.canvasCount; ++i) uiItems += list.canvases[i].content.items.size();
  std::printf("render_bench: %zu meshes, %zu labels, %zu particles, %zu UI items at %dx%d (%s)\n", list.meshes.size(),
              list.world.texts.size(), list.world.quads.size(), uiItems, runtime::Screen::width(),
              runtime::Screen::height(), std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "x11");
  std::printf("interleaved, median of %d rounds of %d frames each:\n", kRounds, kFramesPerTurn);
  std::printf("floor, one hand-written GL loop: %.1f fps\n", floorFps);
  std::printf("our renderer (whole frame): %.1f fps, frame time p50 %.2f ms, p99 %.2f ms\n", oursFps,
              pct(ours, 0.5) * 1000, pct(ours, 0.99) * 1000);
  // Above 1 would mean ours is faster. At 2.0 ms a frame against the floor's 1.5 ms, it is 500 /
  // 667 = 0.75.
  std::printf("render efficiency: %.2f\n", oursFps / floorFps);
  return 0;
}
